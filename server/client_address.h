// The client's address of a request. Behind a reverse proxy every
// connection comes from the proxy: its X-Forwarded-For names the client, but
// only a proxy the settings trust may say so (anyone else could name any
// address and so slip past the per-address limits).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mk::server {

class ClientAddress {
 public:
  // `trusted`: the proxies' addresses ("127.0.0.1, ::1"), "" none.
  explicit ClientAddress(std::string_view trusted);
  bool trusts(std::string_view peer) const;
  // The peer, or for a trusted peer the last address of `forwarded_for`
  // (the one that proxy added) when it is an address.
  std::string client(std::string_view peer, std::string_view forwarded_for) const;
  // Whether a trusted peer says the client spoke TLS to it.
  bool secure(std::string_view peer, std::string_view forwarded_proto) const;

 private:
  std::vector<std::string> trusted_;
};

// An IPv4 or IPv6 address in text (digits, hex, ".", ":"), at most 45
// characters: what X-Forwarded-For may name.
bool looks_like_address(std::string_view text);

}  // namespace mk::server
