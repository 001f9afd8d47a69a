#include "server/client_address.h"

#include <algorithm>

namespace mk::server {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// An IPv4 address mapped into IPv6 ("::ffff:127.0.0.1") as the IPv4 one.
std::string_view plain(std::string_view a) {
  constexpr std::string_view kMapped = "::ffff:";
  // The dot tells a mapped address in dotted form from one written in hex, such as
  // "::ffff:7f00:1", which stays as it is.
  if (a.size() > kMapped.size() && a.substr(0, kMapped.size()) == kMapped && a.find('.') != std::string_view::npos)
    return a.substr(kMapped.size());
  return a;
}

}  // namespace

bool looks_like_address(std::string_view s) {
  if (s.empty() || s.size() > 45) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '.' || c == ':';
  });
}

ClientAddress::ClientAddress(std::string_view trusted) {
  size_t at = 0;
  while (at <= trusted.size()) {
    size_t end = trusted.find(',', at);
    if (end == std::string_view::npos) end = trusted.size();
    std::string_view a = trim(trusted.substr(at, end - at));
    if (!a.empty()) trusted_.emplace_back(plain(a));
    // After the last item this gives size + 1, which ends the loop; an empty list runs once and
    // adds nothing.
    at = end + 1;
  }
}

bool ClientAddress::trusts(std::string_view peer) const {
  peer = plain(peer);
  return std::find(trusted_.begin(), trusted_.end(), peer) != trusted_.end();
}

std::string ClientAddress::client(std::string_view peer, std::string_view forwarded_for) const {
  if (forwarded_for.empty() || !trusts(peer)) return std::string(plain(peer));
  size_t comma = forwarded_for.rfind(',');
  std::string_view last = trim(comma == std::string_view::npos ? forwarded_for : forwarded_for.substr(comma + 1));
  // A last item that is empty or holds other characters, such as "unknown", falls back to the
  // peer's address.
  return looks_like_address(last) ? std::string(plain(last)) : std::string(plain(peer));
}

bool ClientAddress::secure(std::string_view peer, std::string_view forwarded_proto) const {
  return trusts(peer) && trim(forwarded_proto) == "https";
}

}  // namespace mk::server
