#pragma once
// Mailing the report through the board's utility.

// Mails velmoro.slm to the configured recipients.
void mail_report();
