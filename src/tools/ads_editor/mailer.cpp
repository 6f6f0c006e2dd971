/*
 * Finds the sender's password, checks the settings and sends one mail with a text part and an
 * attachment in a single blocking libcurl transfer. SendMail runs CheckMailSettings before it
 * touches libcurl, because host, addresses and subject are pasted into the URL, the envelope and
 * the header lines. The libcurl objects belong to one local struct, so each early return frees
 * them. Problems come back as text in the result or in `error`, not as exceptions of this code's
 * own.
 */
#include "tools/ads_editor/mailer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/platform/log.h"

namespace {

constexpr long kConnectTimeoutSeconds = 15;
// This limit covers the whole transfer, connecting included, so a slow upload of the attachment
// must also end within it.
constexpr long kTransferTimeoutSeconds = 60;

// O_NOFOLLOW makes open fail when the last part of the path is a symbolic link, so the password
// file must be named directly.
std::optional<std::string> ReadPasswordFile(const std::string& path, std::string& error) {
  // The checks are made on the file opened, so it cannot be swapped between check and read.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open the password file " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  // Closes the descriptor on each of the returns below, failed or not.
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "the password file " + path + " is not a regular file";
    return std::nullopt;
  }
  if (info.st_uid != geteuid()) {
    error = "the password file " + path + " belongs to another user";
    return std::nullopt;
  }
  // Any permission bit for group or others refuses the file: 0640 leaves 0040 under this mask and
  // fails, 0600 leaves 0 and passes.
  if (info.st_mode & (S_IRWXG | S_IRWXO)) {
    char mode[8];
    // The mask drops the file-type bits that st_mode also carries, so the message shows the mode
    // in the form chmod takes.
    std::snprintf(mode, sizeof mode, "%04o", unsigned(info.st_mode & 07777));
    error = "the password file " + path + " is open to others (mode " + mode +
            "); make it readable by its owner only: chmod 600 " + path;
    return std::nullopt;
  }
  std::string password;
  char buffer[512];
  // A read of 0 bytes is the end of the file. An interrupted read is tried again, and that test
  // must come before the general error test, which would give up.
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read the password file " + path + ": " + std::strerror(errno);
      return std::nullopt;
    }
    password.append(buffer, std::size_t(n));
  }
  while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) password.pop_back();
  // Tested after the line ends are stripped, so a file holding just a newline counts as empty.
  // Blanks at the end are kept as part of the password.
  if (password.empty()) {
    error = "the password file " + path + " is empty";
    return std::nullopt;
  }
  return password;
}

bool HeaderSafe(const std::string& text) {
  // The unsigned type matters: bytes of UTF-8 text are 0x80 and up and pass, while as signed chars
  // they would be negative and fall below 0x20.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

bool IsMailAddress(const std::string& text) {
  const auto at = text.find('@');
  if (at == std::string::npos || at == 0 || at + 1 == text.size() || text.find('@', at + 1) != std::string::npos)
    return false;
  // The range test comes first and also catches a zero byte, which strchr would otherwise match
  // with the terminator of its list.
  for (unsigned char c : text)
    if (c <= 0x20 || c >= 0x7F || std::strchr("<>()[],;:\"\\", c)) return false;
  return true;
}

bool IsHostName(const std::string& text) {
  if (text.empty()) return false;
  // The host is pasted into the URL before the port, so a colon, slash or "@" must not pass.
  // std::isalnum needs the unsigned value.
  for (unsigned char c : text)
    if (!std::isalnum(c) && c != '.' && c != '-') return false;
  return true;
}

namespace {

std::string Base64(const std::string& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Three bytes become four digits, with "=" for bytes that are missing. "Ma" gives the value
  // 0x4D6100, whose six-bit groups 19, 22 and 4 are T, W and E, so the result is "TWE=".
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    unsigned value = unsigned((unsigned char)bytes[i]) << 16;
    if (left > 1) value |= unsigned((unsigned char)bytes[i + 1]) << 8;
    if (left > 2) value |= unsigned((unsigned char)bytes[i + 2]);
    out += digits[(value >> 18) & 63];
    out += digits[(value >> 12) & 63];
    out += left > 1 ? digits[(value >> 6) & 63] : '=';
    out += left > 2 ? digits[value & 63] : '=';
  }
  return out;
}

// A header value other than plain ASCII travels as a MIME encoded word.
std::string HeaderText(const std::string& text) {
  // One byte outside ASCII is enough to encode the whole text, not just that character.
  for (unsigned char c : text)
    if (c >= 0x80) return "=?UTF-8?B?" + Base64(text) + "?=";
  return text;
}

std::string DateHeader() {
  char date[64];
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  // The literal +0000 in the format is true only for UTC, so this must not become local time.
  gmtime_r(&now, &utc);
  std::strftime(date, sizeof date, "Date: %a, %d %b %Y %H:%M:%S +0000", &utc);
  return date;
}

// Owns what one transfer needs. libcurl does not copy the recipient and header lists, so they must
// live until the transfer has ended; the destructor frees the parts and lists before the handle.
// Members still null are fine for these free functions.
struct Curl {
  CURL* handle = curl_easy_init();
  curl_slist* recipients = nullptr;
  curl_slist* headers = nullptr;
  curl_mime* mime = nullptr;
  ~Curl() {
    curl_mime_free(mime);
    curl_slist_free_all(headers);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(handle);
  }
};

// The data goes in with its length, so zero bytes do not cut it short. A null `fileName` leaves
// the part as plain mail text.
void AddPart(curl_mime* mime, const std::string& data, const char* type, const char* encoder, const char* fileName) {
  curl_mimepart* part = curl_mime_addpart(mime);
  curl_mime_data(part, data.data(), data.size());
  curl_mime_type(part, type);
  curl_mime_encoder(part, encoder);
  if (fileName) curl_mime_filename(part, fileName);
}

}  // namespace

std::optional<std::string> FindPassword(const std::string& passwordFile, std::string& error) {
  // A named file decides alone: when it cannot be used, the environment variable is not tried.
  if (!passwordFile.empty()) return ReadPasswordFile(passwordFile, error);
  const char* password = std::getenv(kPasswordVariable);
  if (!password || !*password) {
    error = std::string("no password: set ") + kPasswordVariable + " or name a password file (--password-file)";
    return std::nullopt;
  }
  return std::string(password);
}

// Returns the first problem found; nullopt means that the settings can be used.
std::optional<std::string> CheckMailSettings(const MailSettings& settings, const Mail& mail) {
  if (!IsHostName(settings.host)) return "the SMTP host \"" + settings.host + "\" is not a host name";
  if (settings.port < 1 || settings.port > 65535)
    return "the SMTP port " + std::to_string(settings.port) + " is out of range";
  if (!IsMailAddress(settings.sender)) return "the sender \"" + settings.sender + "\" is not a mail address";
  if (!IsMailAddress(settings.recipient)) return "the recipient \"" + settings.recipient + "\" is not a mail address";
  if (!HeaderSafe(mail.subject)) return "the subject holds a line break or another control character";
  return std::nullopt;
}

MailResult SendMail(const MailSettings& settings, const std::string& password, const Mail& mail) {
  if (auto problem = CheckMailSettings(settings, mail)) return {false, *problem};
  Curl curl;
  if (!curl.handle) return {false, "libcurl cannot start"};
  CURL* h = curl.handle;
  const std::string url = "smtp://" + settings.host + ":" + std::to_string(settings.port);
  // libcurl copies string options, so the local strings passed here and below need not outlive
  // their calls.
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp");
  curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));  // STARTTLS or no login at all
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  // Replaces the default certificate file; the peer and host name checks above stay on.
  if (!settings.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, settings.caFile.c_str());
  curl_easy_setopt(h, CURLOPT_USERNAME, settings.sender.c_str());
  curl_easy_setopt(h, CURLOPT_PASSWORD, password.c_str());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, kTransferTimeoutSeconds);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);

  const std::string from = "<" + settings.sender + ">", to = "<" + settings.recipient + ">";
  curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.c_str());
  curl.recipients = curl_slist_append(curl.recipients, to.c_str());
  curl_easy_setopt(h, CURLOPT_MAIL_RCPT, curl.recipients);
  // curl_slist_append copies each line, so the temporary strings may go when the loop ends.
  for (const std::string& header : {DateHeader(), "From: " + from, "To: " + to, "Subject: " + HeaderText(mail.subject)})
    curl.headers = curl_slist_append(curl.headers, header.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, curl.headers);

  curl.mime = curl_mime_init(h);
  AddPart(curl.mime, mail.body, "text/plain; charset=UTF-8", "quoted-printable", nullptr);
  AddPart(curl.mime, mail.attachment, "application/json", "base64", mail.attachmentName.c_str());
  curl_easy_setopt(h, CURLOPT_MIMEPOST, curl.mime);

  char details[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, details);
  const CURLcode result = curl_easy_perform(h);
  // The error buffer holds libcurl's detailed text when there is one; the general text of the code
  // is given in either case.
  if (result != CURLE_OK) {
    std::string error = std::string("mail not sent: ") + curl_easy_strerror(result);
    if (*details) error += " (" + std::string(details) + ")";
    qf::Log::Error(error);
    return {false, error};
  }
  qf::Log::Info("success");
  return {true, ""};
}
