/*
 * Reads local interface flags and sends nothing, so a link without internet access still counts.
 */
#include "engine/platform/network.h"

#include <ifaddrs.h>
#include <net/if.h>

namespace qf::Network {

bool reachable() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  // The first match ends the walk; an entry without an address does not count.
  for (ifaddrs* i = list; i && !up; i = i->ifa_next)
    up = i->ifa_addr && (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING) && !(i->ifa_flags & IFF_LOOPBACK);
  freeifaddrs(list);
  return up;
}

}  // namespace qf::Network
