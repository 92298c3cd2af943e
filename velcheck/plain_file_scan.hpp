#pragma once
// Uploads that are no archive (a text, a program), and the pictures and disk images that
// velmoro only tests, are scanned as they are: with a scanner configured nothing passes
// unscanned, and a clean one passes.
#include "velmoro/driver/pipeline.hpp"

// The check for velmoro's pipeline: false (the upload is left unchecked) when no scanner
// is configured or the file cannot be put into the work directory.
bool scan_plain_file(CurrentUpload& upload);
// The same for an upload of a kind that ends after its test, once it passed: a picture
// may carry an archive behind it. A copy that cannot be made leaves the scan not completed.
bool scan_tested_file(CurrentUpload& upload);
