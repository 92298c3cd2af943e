#pragma once
// Self-extracting archives found by their signatures.
#include <string>

// Looks for self-extractor signatures in an unknown file; may set a kind and self_extracting.
void test_self_extracting(const std::string& path);
