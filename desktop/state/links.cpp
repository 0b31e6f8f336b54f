/*
 * Hands links, guides and the saved extension's location to the state's opener, after checking
 * what each entry point accepts. open_link takes general web links and open_linkedin only
 * addresses on the main site. Both record a visit only once the opener has succeeded, so a link
 * that failed to open leaves no record.
 */
#include "desktop/state/links.h"

#include <fmt/format.h>

#include "desktop/state/visits.h"
#include "plovern/build_settings.h"
#include "unicode/unicode.h"
#include "url/url.h"

namespace plovern_lib::state {

namespace {

namespace url = plovern_core::url;

// The web host without its first label: "linkedin.com".
std::string_view linkedin_domain() {
  // A host without a dot is kept whole: find gives npos, and adding 1 wraps it to 0.
  std::string_view host = build::linkedin_web_host;
  return host.substr(host.find('.') + 1);
}

Result<void> open_in_browser(AppState& state, const std::string& address) {
  auto opened = state.opener({platform::OpenKind::link, address});
  if (!opened) return std::unexpected("could not open the browser: " + opened.error());
  return {};
}

// "de" and "www" pass; "m", "blog" and "w3" do not.
bool lower_letters(std::string_view label) {
  if (label.size() < 2 || label.size() > 3) return false;
  for (char c : label)
    if (c < 'a' || c > 'z') return false;
  return true;
}

}  // namespace

// Judges the host alone, after trimming the address; an IP address is refused by its kind.
bool is_linkedin_link(std::string_view address) {
  auto parsed = url::parse(plovern_core::unicode::trim(address));
  if (!parsed || parsed->host.kind != url::HostKind::domain) return false;
  const std::string_view host = parsed->host.text;
  const auto domain = linkedin_domain();
  if (host == domain) return true;
  // At least two characters must precede the domain, so a bare leading dot is not enough.
  if (!host.ends_with(domain) || host.size() <= domain.size() + 1) return false;
  const auto label = host.substr(0, host.size() - domain.size());
  // The label still carries its dot: "de.linkedin.com" gives "de.", which passes.
  // "notlinkedin.com" gives "not", with no dot, and "a.de.linkedin.com" gives "a.de", too long;
  // both fail.
  return label.back() == '.' && lower_letters(label.substr(0, label.size() - 1));
}

Result<void> open_link(const std::shared_ptr<AppState>& state, const std::string& address) {
  auto parsed = url::parse(address);
  // Only http and https reach the opener, and only with a host.
  if (!parsed || parsed->host.text.empty()) return std::unexpected("not a web link: " + address);
  const bool linkedin = is_linkedin_link(address);
  if (auto opened = open_in_browser(*state, address); !opened) return opened;
  if (linkedin) record_opened_page(state, address, VisitOrigin::agent);
  return {};
}

Result<void> open_linkedin(const std::shared_ptr<AppState>& state, const std::string& address) {
  // The closing slash is part of the prefix, so a longer host that merely begins with the site's
  // name does not match. Country sites, which open_link would record, are refused here.
  const auto site = fmt::format("https://{}/", build::linkedin_web_host);
  if (!address.starts_with(site)) return std::unexpected("not a LinkedIn link: " + address);
  if (auto opened = open_in_browser(*state, address); !opened) return opened;
  record_opened_page(state, address, VisitOrigin::window);
  return {};
}

// Names are matched exactly; an unknown one opens nothing.
Result<void> open_guide(AppState& state, const std::string& guide) {
  if (guide == "terminal") return open_in_browser(state, build::terminal_guide_url);
  if (guide == "install") return open_in_browser(state, build::install_guide_url);
  return std::unexpected(fmt::format("no guide named {}", guide));
}

Result<std::string> download_extension(AppState& state) {
  auto saved = save_chrome_extension(state);
  if (!saved) return std::unexpected("could not save the Chrome extension: " + saved.error());
  std::error_code ec;
  // The error_code overload reports failure instead of throwing; the path as saved then serves.
  auto shown = fs::absolute(*saved, ec);
  if (ec) shown = *saved;
  (void)state.opener({platform::OpenKind::reveal, shown.string()});
  // A path may hold bytes that are not UTF-8. The opener gets the path unconverted; only the
  // returned text is repaired.
  return plovern_core::unicode::to_valid_utf8(shown.string());
}

}  // namespace plovern_lib::state
