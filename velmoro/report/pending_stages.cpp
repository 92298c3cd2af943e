// Stand-ins for the reporting stages until they are built.
#include "velmoro/report/activity_log.hpp"
#include "velmoro/report/mail.hpp"
#include "velmoro/report/upload_list.hpp"
#include "velmoro/report/upload_report.hpp"

void start_report(const std::string&, uint32_t) {}
void report_stage(int, int) {}
void mail_report() {}
void lower_user_access() {}
void write_log_entry(const std::string&) {}
void take_long_description(const std::string&) {}
void rename_in_upload_list(const std::string&, const std::string&) {}
