#include "adapters/board/mail_message.hpp"

#include <cstdio>
#include <cstring>

#include "adapters/board/colour_codes.hpp"
#include "adapters/board/maildir.hpp"
#include "adapters/board/report_subject.hpp"
#include "platform/control_escape.hpp"
#include "platform/cp437.hpp"

namespace adapters {

namespace {

// Bytes of text in one encoded word: 15 bytes as "=XX" and the frame stay under the
// 75 characters an encoded word may take.
constexpr size_t ENCODED_CHUNK = 15;

bool is_plain_text(const std::string& text) {
  for (unsigned char ch : text) {
    if (ch < 0x20 || ch > 0x7E) return false;
  }
  return true;
}

bool has_high_bytes(const std::string& text) {
  for (unsigned char ch : text) {
    if (ch > 0x7F) return true;
  }
  return false;
}

// One byte of an encoded word, as a phrase may hold it.
std::string q_encoded(unsigned char ch) {
  if (ch == ' ') return "_";
  bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
               (ch != 0 && std::strchr("!*+-/", ch) != nullptr);
  if (plain) return std::string(1, static_cast<char>(ch));
  char hex[4];
  std::snprintf(hex, sizeof hex, "=%02X", ch);
  return hex;
}

std::string encoded_words(const std::string& text) {
  std::string words;
  for (size_t at = 0; at < text.size(); at += ENCODED_CHUNK) {
    std::string word = "=?IBM437?Q?";
    for (unsigned char ch : text.substr(at, ENCODED_CHUNK)) word += q_encoded(ch);
    words += (words.empty() ? "" : " ") + word + "?=";
  }
  return words;
}

std::string quoted(const std::string& text) {
  std::string result = "\"";
  for (char ch : text) {
    if (ch == '"' || ch == '\\') result += '\\';
    result += ch;
  }
  return result + "\"";
}

std::string phrase_of(const std::string& name) {
  return is_plain_text(name) ? quoted(name) : encoded_words(name);
}

std::string address(const std::string& name, const std::string& host) {
  return phrase_of(name) + " <" + mailbox_name(name) + "@" + host + ">";
}

std::string mail_date(std::time_t when) {
  char text[64] = "";
  const std::tm* local = std::localtime(&when);
  if (local != nullptr) std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S %z", local);
  return text;
}

}  // namespace

std::string default_from_address(const std::string& host) { return "velmoro@" + host; }

std::string mail_message(const MailCommand& command, const std::string& body, const std::string& unique,
                         const std::string& host, std::time_t when, const std::string& from_address) {
  std::string wanted = report_subject(body, command.subject);
  std::string subject = is_plain_text(wanted) ? wanted : encoded_words(wanted);
  std::string from = from_address.empty() ? default_from_address(host) : from_address;
  std::string text = "From: " + phrase_of(command.sender) + " <" + from + ">\n";
  text += "To: " + address(command.recipient, host) + "\n";
  text += "Subject: " + subject + "\n";
  text += "Date: " + mail_date(when) + "\n";
  text += "Message-ID: <" + unique + "@" + host + ">\n";
  text += "MIME-Version: 1.0\n";
  // A mail reader knows neither the BBS's colour codes nor, often, its code page; a control
  // character other than the line ends would reach the reader's terminal.
  std::string plain = cp437_or_utf8_text_to_utf8(escape_controls_keeping_lines(without_colour_codes(body)));
  text += "Content-Type: text/plain; charset=UTF-8\n";
  text += std::string("Content-Transfer-Encoding: ") + (has_high_bytes(plain) ? "8bit" : "7bit") + "\n\n";
  text += plain;
  if (!plain.empty() && plain.back() != '\n') text += '\n';
  return text;
}

}  // namespace adapters
