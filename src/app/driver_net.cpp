// Driver command for web requests: `net settle` blocks until every transfer in flight has
// ended, so a script sees their outcome at a frame of its choosing; their completions run in
// the next frame.
#include "app/driver.h"
#include "engine/net/web_request.h"

namespace qf {
namespace {

constexpr double kSettleSeconds = 60;  // longer than any transfer's own time-out

nlohmann::json Net(Driver&, const std::string& args) {
  if (args != "settle") throw DriverError("usage: net settle");
  if (!WebRequest::Settle(kSettleSeconds)) throw DriverError("web requests still in flight after 60 s");
  return true;
}

const bool registered = RegisterDriverCommand("net", Net);

}  // namespace
}  // namespace qf
