// mail: the saved document goes out over SMTP with STARTTLS to a real server on loopback
// (tests/support/smtp_server.py on aiosmtpd), with a certificate made for the test and trusted
// through --ca-file. Anything short of the server accepting the mail is a failure.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>

#include "ads/editor/project_fixture.h"

// POSIX leaves this declaration to the program. posix_spawn gets it below, so the server inherits
// this process's environment.
extern char** environ;

namespace {

using qf::test::ProjectFolder;
using ::testing::HasSubstr;

// Also the user name the server expects at login.
constexpr const char* kSender = "maker@quorbek.games";
constexpr const char* kRecipient = "keeper@quorbek.games";
constexpr const char* kPassword = "correct-horse-battery";

// system() gives 0 only when the shell ran and the command exited with 0. The redirection is added
// at the end, so `command` should be a single command: in a list, only the last one would be
// silenced.
bool Succeeds(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The first python3 that has aiosmtpd (Debian's, when another one comes first on the PATH).
std::optional<std::string> PythonWithAiosmtpd() {
  for (const char* python : {"/usr/bin/python3", "python3"})
    if (Succeeds(std::string(python) + " -c 'import aiosmtpd'")) return python;
  return std::nullopt;
}

// A self-signed certificate and its key for `host`, in `folder`.
bool MakeCertificate(const qf::test::TempDir& folder, const std::string& host, const std::string& name) {
  // The key is left unencrypted so that the server can load it without a passphrase. The host goes
  // into subjectAltName as well, which is where TLS clients look for the name. The values enter
  // the shell line unquoted, so they must hold no spaces or shell characters.
  return Succeeds("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=" +
                  host + " -addext subjectAltName=DNS:" + host + " -keyout " + folder.file(name + ".key") + " -out " +
                  folder.file(name + ".pem"));
}

// tests/support/smtp_server.py, running until the object goes; it stops by itself when this
// process ends, since it runs until its standard input closes.
class SmtpServer {
 public:
  // Starts the server with pipes on its standard input and output, then waits for the port it
  // announces. Any failure leaves port() at 0, which callers must check. Without a certificate the
  // server offers no STARTTLS.
  SmtpServer(const std::string& python, const std::string& outFolder, const std::string& certificate = "",
             const std::string& key = "") {
    std::vector<std::string> args = {python,       qf::test::SourceDir() + "/tests/support/smtp_server.py",
                                     "--out",      outFolder,
                                     "--user",     kSender,
                                     "--password", kPassword};
    if (!certificate.empty()) args.insert(args.end(), {"--cert", certificate, "--key", key});
    int input[2], output[2];
    // Close-on-exec keeps this process's pipe ends out of the server. If the server held the
    // writing end of its own input, closing ours would not end that input. The copies made by dup2
    // lose the flag, so descriptors 0 and 1 stay open in it.
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    const std::string log = outFolder + "/server.log";
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    // argv points into the strings of `args`, which must stay unchanged until the spawn is done.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const bool spawned = posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The server's ends are closed here too. With output[1] still open in this process, a server
    // that died early would not give end of file, and ReadyPort would sit out its time limit.
    close(input[0]);
    close(output[1]);
    stdin_ = input[1];
    if (!spawned) {
      // After a failed spawn the pid is unspecified; 0 tells the destructor there is nothing to
      // wait for.
      pid_ = 0;
      close(output[0]);
      return;
    }
    port_ = ReadyPort(output[0]);
    close(output[0]);
  }
  // Closing the input asks the server to stop. It then gets 100 checks 50 ms apart, about 5
  // seconds, before it is killed. The last waitpid collects the killed process so that no zombie
  // is left.
  ~SmtpServer() {
    if (stdin_ >= 0) close(stdin_);
    if (pid_ <= 0) return;
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      usleep(50 * 1000);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  int port() const { return port_; }

 private:
  // Reads "READY <port>"; a server that never gets there gives 0.
  static int ReadyPort(int fd) {
    std::string line;
    pollfd wait{fd, POLLIN, 0};
    // The line may come in pieces, so reading goes on until a newline. The 30 seconds apply to
    // each wait, not to the whole. A timeout, end of file or read error ends the loop with what
    // has arrived.
    while (line.find('\n') == std::string::npos && poll(&wait, 1, 30000) > 0) {
      char buffer[64];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      line.append(buffer, std::size_t(n));
    }
    // "READY 40123\n" gives 40123: atoi starts after the six characters of the prefix and stops at
    // the newline.
    return line.starts_with("READY ") ? std::atoi(line.c_str() + 6) : 0;
  }

  pid_t pid_ = 0;
  int stdin_ = -1;
  int port_ = 0;
};

class MailerTest : public ::testing::Test {
 protected:
  // A skip here also keeps the test body from running, so the tests can use *python_ unchecked.
  // The document is saved before the mail settings are set, so each test begins with a file to
  // send.
  void SetUp() override {
    python_ = PythonWithAiosmtpd();
    if (!python_) GTEST_SKIP() << "no python3 with aiosmtpd";
    if (!Succeeds("openssl version")) GTEST_SKIP() << "no openssl to make a certificate";
    ASSERT_TRUE(MakeCertificate(certs_, "localhost", "localhost"));
    ASSERT_EQ(project_.Run({"save"}).status, 0);
    ASSERT_EQ(project_
                  .Run({"set", "smtpHost=localhost", std::string("senderEmail=") + kSender,
                        std::string("recieverEmail=") + kRecipient})
                  .status,
              0);
    WritePassword(kPassword, 0600);
    // A password left in the environment by whoever runs the tests would otherwise take part; each
    // test names its own source.
    unsetenv("QUORBEK_ADS_SMTP_PASSWORD");
    // Takes out the lines logged during preparation, so that LoggedSuccess looks at later ones.
    qf::Log::TakeNew();
  }
  void TearDown() override { unsetenv("QUORBEK_ADS_SMTP_PASSWORD"); }

  // The temporary stream is closed at the end of its statement, so the text is on disk before the
  // mode changes. chmod sets the mode exactly, whatever the umask. The newline is not part of the
  // password, and the login must succeed in spite of it.
  void WritePassword(const std::string& password, mode_t mode) {
    std::ofstream(certs_.file("password")) << password << "\n";
    chmod(certs_.file("password").c_str(), mode);
  }
  qf::test::ToolRun Mail(int port, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"mail", "--port", std::to_string(port), "--ca-file", certs_.file("localhost.pem")};
    args.insert(args.end(), extra.begin(), extra.end());
    return project_.Run(args);
  }
  // Looking takes the lines away, so a second call does not find the same success again.
  static bool LoggedSuccess() {
    for (auto& line : qf::Log::TakeNew())
      if (line.text == "success") return true;
    return false;
  }
  static std::vector<nlohmann::json> Received(const qf::test::TempDir& out) {
    std::vector<nlohmann::json> mails;
    // Mails are numbered from 1, and counting stops at the first number without a file.
    for (int i = 1; std::filesystem::exists(out.file("mail-" + std::to_string(i) + ".json")); ++i)
      mails.push_back(nlohmann::json::parse(qf::test::ReadFile(out.file("mail-" + std::to_string(i) + ".json"))));
    return mails;
  }

  std::optional<std::string> python_;
  qf::test::TempDir certs_;
  ProjectFolder project_;
};

TEST_F(MailerTest, TheSavedDocumentArrivesWithTheSubjectBodyAndAttachment) {
  // Declared before the server, so the server has stopped by the time this folder is removed.
  qf::test::TempDir out;
  SmtpServer server(*python_, out.path().string(), certs_.file("localhost.pem"), certs_.file("localhost.key"));
  ASSERT_NE(server.port(), 0);

  auto first = Mail(server.port(), {"--password-file", certs_.file("password")});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_THAT(first.out,
              HasSubstr(std::string("mailed Assets/_AdsData/_JSON/TEST_ANDROID_JSON.json to ") + kRecipient));
  EXPECT_TRUE(LoggedSuccess());
  // Mailing again does not save first: the same file goes out. The password may come from the
  // environment too.
  setenv("QUORBEK_ADS_SMTP_PASSWORD", kPassword, 1);
  // This changes the settings but not the saved file, so an attachment showing the 4 would mean
  // that mail had saved on its own.
  ASSERT_EQ(project_.Run({"set", "mainmenucount=4"}).status, 0);
  auto second = Mail(server.port());
  EXPECT_EQ(second.status, 0) << second.err;

  // Read after both runs; the two attachments must equal this one text.
  const std::string saved = project_.Read(ProjectFolder::kSaved);
  std::vector<nlohmann::json> mails = Received(out);
  ASSERT_EQ(mails.size(), 2u);
  for (const nlohmann::json& mail : mails) {
    EXPECT_EQ(mail["from"], kSender);
    EXPECT_EQ(mail["to"], nlohmann::json({kRecipient}));
    EXPECT_EQ(mail["subject"], "Ads Json [f_vesk_ads]");
    EXPECT_EQ(mail["body"], "Please find the attach json file for my game: Quorbek Fight");
    ASSERT_EQ(mail["attachments"].size(), 1u);
    EXPECT_EQ(mail["attachments"][0]["filename"], "TEST_ANDROID_JSON.json");
    EXPECT_EQ(mail["attachments"][0]["content"], saved);
  }
  auto logins = nlohmann::json::parse(qf::test::ReadFile(out.file("logins.json")));
  for (auto& login : logins) EXPECT_TRUE(login["tls"]) << "a login before STARTTLS";

  // The password is nowhere but where it was given.
  for (const std::string& text : {first.out, first.err, second.out, second.err, project_.Read(ProjectFolder::kAsset)})
    EXPECT_THAT(text, ::testing::Not(HasSubstr(kPassword)));
}

struct Failure {
  const char* what;
  const char* certificateHost;  // null: a server without STARTTLS
  // When false, --ca-file is left out and the self-signed certificate has nothing to vouch for it.
  bool trustCertificate;
  const char* password;
  const char* error;
};
// googletest finds this by its name and uses it to print the parameter, instead of dumping its
// bytes.
void PrintTo(const Failure& f, std::ostream* os) { *os << f.what; }

class MailerFailureTest : public MailerTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(MailerFailureTest, FailsWithAnErrorAndNeverClaimsSuccess) {
  const Failure& f = GetParam();
  qf::test::TempDir out;
  // An optional, since the two branches construct the server differently; emplace builds it in
  // place, so the process handle is not copied.
  std::optional<SmtpServer> server;
  if (f.certificateHost) {
    ASSERT_TRUE(MakeCertificate(certs_, f.certificateHost, "server"));
    server.emplace(*python_, out.path().string(), certs_.file("server.pem"), certs_.file("server.key"));
  } else {
    server.emplace(*python_, out.path().string());
  }
  ASSERT_NE(server->port(), 0);
  setenv("QUORBEK_ADS_SMTP_PASSWORD", f.password, 1);
  std::vector<std::string> args = {"mail", "--port", std::to_string(server->port())};
  // The server without STARTTLS has no certificate to trust, so localhost.pem is given just to
  // keep the command line otherwise complete.
  if (f.trustCertificate)
    args.insert(args.end(), {"--ca-file", certs_.file(f.certificateHost ? "server.pem" : "localhost.pem")});
  auto run = project_.Run(args);

  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr(f.error));
  EXPECT_THAT(run.out, ::testing::Not(HasSubstr("mailed")));
  EXPECT_FALSE(LoggedSuccess());
  EXPECT_TRUE(Received(out).empty());
  // Without TLS the password is never sent.
  if (!f.certificateHost) {
    EXPECT_FALSE(std::filesystem::exists(out.file("logins.json")));
  }
}

// Each row has one thing wrong. The certificate for elsewhere.invalid is trusted, but the tool
// connects to localhost; the one nobody vouches for has the right name; the rejected login gets
// through TLS and fails on the password alone.
INSTANTIATE_TEST_SUITE_P(
    Servers, MailerFailureTest,
    ::testing::Values(Failure{"a server without STARTTLS", nullptr, true, kPassword, "STARTTLS"},
                      Failure{"a certificate for another host name", "elsewhere.invalid", true, kPassword,
                              "matches target host name"},
                      Failure{"a certificate nobody vouches for", "localhost", false, kPassword, "certificate"},
                      Failure{"a rejected login", "localhost", true, "wrong-password", "Login denied"}));

// Refused before any connection: the port named is never listened on.
TEST_F(MailerTest, AnUnsafePasswordFileOrAddressIsRefusedBeforeConnecting) {
  // Rows with mode 0600 have nothing wrong with the file's permissions, so their error must come
  // from something else. The recipient and host rows give no password either, yet expect the
  // address or host error, so those checks must come before the missing password is reported.
  struct Row {
    const char* what;
    mode_t mode;
    std::vector<std::string> extra;
    const char* error;
  } rows[] = {
      {"group-readable", 0640, {"--password-file", certs_.file("password")}, "open to others (mode 0640)"},
      {"world-readable", 0604, {"--password-file", certs_.file("password")}, "chmod 600"},
      {"group-writable", 0620, {"--password-file", certs_.file("password")}, "open to others"},
      {"missing", 0600, {"--password-file", certs_.file("absent")}, "cannot open the password file"},
      {"a symbolic link", 0600, {"--password-file", certs_.file("link")}, "cannot open the password file"},
      {"no password at all", 0600, {}, "no password: set QUORBEK_ADS_SMTP_PASSWORD"},
      {"a recipient that bends the envelope",
       0600,
       {"--to", "keeper@quorbek.games>\r\nRCPT TO:<x@y.z"},
       "not a mail address"},
      {"a host that is not a host name", 0600, {"--host", "localhost/evil"}, "not a host name"},
  };
  // The link leads to a file that would be accepted under its own name, so it is refused for being
  // a link.
  symlink(certs_.file("password").c_str(), certs_.file("link").c_str());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // All rows share one password file, so its mode is set anew each time.
    chmod(certs_.file("password").c_str(), row.mode);
    auto run = Mail(9, row.extra);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr(row.error));
    EXPECT_FALSE(LoggedSuccess());
  }
}

TEST_F(MailerTest, NothingSavedMeansNothingToMail) {
  // SetUp has already saved in project_, so a project without a saved file is needed. Host, sender
  // and password are given, to leave the missing file as the reason for the failure.
  ProjectFolder fresh;
  setenv("QUORBEK_ADS_SMTP_PASSWORD", kPassword, 1);
  auto run = fresh.Run({"mail", "--host", "localhost", "--sender", kSender});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr("nothing to mail"));
}

}  // namespace
