#pragma once
// Local notifications: reminders the game schedules for later. On the desktop the pending
// reminders are kept in the data folder (notifications.json) and, in a desktop session that
// offers it, handed to the user's session manager as a transient timer that shows a desktop
// notification even after the game has quit.
#include <string>
#include <vector>

namespace qf::LocalNotifications {

struct Notification {
  std::string title;
  std::string text;
  double delaySeconds = 0;
  std::string customData;
  double dueUnixTime = 0;  // when it is due, seconds since the epoch
};

// Starts the layer; with `cancelPending`, every notification left pending by earlier launches
// is cancelled first.
void Initialize(bool cancelPending);
// Cancels every pending notification, the session's timer included.
void CancelAll();
void Schedule(const Notification& notification);
std::vector<Notification> Pending();

}  // namespace qf::LocalNotifications
