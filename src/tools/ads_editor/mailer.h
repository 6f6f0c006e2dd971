#pragma once
// Mails one document as an attachment over SMTP with libcurl. The connection must switch to TLS
// (STARTTLS) before the login, and the server's certificate is checked against its chain of
// trust and the host name. "success" is logged only once the server has accepted the mail.
#include <optional>
#include <string>

struct MailSettings {
  std::string host;
  int port = 587;
  std::string sender;  // also the login name
  std::string recipient;
  std::string caFile;  // certificates to trust instead of the system's; empty: the system's
};

struct Mail {
  std::string subject;
  std::string body;
  std::string attachmentName;
  std::string attachment;
};

struct MailResult {
  bool accepted = false;
  std::string error;  // why not; never holds the password
};

// The environment variable that may hold the sender's password.
inline constexpr const char* kPasswordVariable = "QUORBEK_ADS_SMTP_PASSWORD";

// The password from `passwordFile` when one is named, else from kPasswordVariable. A file must be
// a regular file of the current user that nobody else may read or write.
std::optional<std::string> FindPassword(const std::string& passwordFile, std::string& error);

// One plain address, "name@host": no blanks, brackets or line breaks that could bend the envelope.
bool IsMailAddress(const std::string& text);
bool IsHostName(const std::string& text);

// Host, addresses and subject fit in a mail's envelope and headers (no line breaks, one "@").
std::optional<std::string> CheckMailSettings(const MailSettings& settings, const Mail& mail);

MailResult SendMail(const MailSettings& settings, const std::string& password, const Mail& mail);
