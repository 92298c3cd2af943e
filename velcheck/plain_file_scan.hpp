#pragma once
// Uploads that are no archive (a text, a picture, a program) are scanned as they are: with
// a scanner configured nothing passes unscanned, and a clean one passes.
#include "velmoro/driver/pipeline.hpp"

// The check for velmoro's pipeline: false (the upload is left unchecked) when no scanner
// is configured or the file cannot be put into the work directory.
bool scan_plain_file(CurrentUpload& upload);
