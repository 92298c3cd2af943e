// Stand-ins for the upload report until it is built.
#include "velmoro/report/upload_report.hpp"

void start_report(const std::string&, uint32_t) {}
void report_stage(int, int) {}
