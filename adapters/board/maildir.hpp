#pragma once
// Mail delivery into Maildirs: one directory per recipient below the board's mail
// directory, each with tmp/, new/ and cur/.
#include <string>

namespace adapters {

// The directory name of a name's Maildir: upper-cased; blanks and '_' as '_'; letters,
// digits, '-' and single dots inside the name kept; every other byte as %XX. No name
// leaves the mail directory, hides in it or is "." or "..". "" for an empty name.
std::string mailbox_name(const std::string& name);
// This host's name as mail wants it (letters, digits, '-' and '.'); "localhost" without one.
std::string mail_host_name();
// A file name no other delivery uses: seconds, microseconds, process, a count and random
// bits, then the host.
std::string unique_delivery_name(const std::string& host);
// Delivers the message into the Maildir box below mail_dir (host paths; both made when
// missing): written and synced in tmp/, then renamed into new/ under the unique name.
// Links are never followed below mail_dir. False with a reason.
bool deliver_to_maildir(const std::string& mail_dir, const std::string& box, const std::string& unique,
                        const std::string& message, std::string& problem);

}  // namespace adapters
