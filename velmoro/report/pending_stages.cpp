// Stand-ins for mail, access lowering, the activity log and the upload list until they are built.
#include "velmoro/report/activity_log.hpp"
#include "velmoro/report/mail.hpp"
#include "velmoro/report/upload_list.hpp"

void mail_report() {}
void lower_user_access() {}
void write_log_entry(const std::string&) {}
void take_long_description(const std::string&) {}
void rename_in_upload_list(const std::string&, const std::string&) {}
