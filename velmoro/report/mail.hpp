#pragma once
// Mailing the report and lowering a caller's access through the board's utilities.

// Mails velmoro.slm to the configured recipients.
void mail_report();

#include "velmoro/report/access.hpp"
