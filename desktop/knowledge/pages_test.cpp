/*
 * Exercises page fetching over real HTTP connections, then the whole path of fetch, post, write
 * and list. A WebHost serves the "/kept/" paths, and a small socket server sends the one reply
 * that host cannot. The fixture-based test at the end also has a server that records posts, so the
 * upload, the file on disk and the list can be compared. Clocks are lambdas returning a fixed
 * number, which makes the fetch time exact.
 */
#include "desktop/knowledge/pages.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "desktop/cloud/http.h"
#include "desktop/knowledge/markdown.h"
#include "desktop/knowledge/store.h"
#include "desktop/state/knowledge_fixture.h"
#include "testing/text.h"
#include "testing/web_host.h"

namespace plovern_lib {
namespace {

using plovern_testing::Reply;
using plovern_testing::WebHost;
using testing::KnowledgeTest;

// One row of the table below. The defaults describe a page that succeeds as Markdown, so only
// failures and the PDF fill in the rest.
struct PageCase {
  const char* path;
  // The document's start, or the sentence with {} for the address asked.
  std::string expected;
  // When true, expected is the complete error sentence; otherwise it is only the start of the
  // data.
  bool fails = false;
  std::string extension = "md";
};

TEST(KeptPages, EachAnswerOfTheWebHost) {
  WebHost web;
  cloud::HttpClient http;
  // Loopback is allowed explicitly, because the default follows build::dev_build and the test
  // would then depend on the kind of build.
  const knowledge::PageFetch how{&http, [] { return std::int64_t{42}; }, true};
  const std::string about = "# About & Me | Mira\n\nSaved from {}\n\n# About\n\nMira Kestel writes";
  // The "enough" row expects exactly 200 letters, the least that passes, and has no title, so its
  // address fills the heading too. The PDF row passes its length, 8 bytes of "%PDF-1.4" plus 3
  // more, because the string would otherwise end at the NUL.
  const PageCase cases[] = {
      {"/kept/article.html", about},
      {"/kept/xhtml", about},
      {"/kept/enough.html", "# {}\n\nSaved from {}\n\n" + std::string(200, 'a')},
      {"/kept/short.html",
       "{} has almost no text Plovern can read: it may need a sign-in, or show its content with JavaScript; "
       "save its text as a file and upload that instead",
       true},
      {"/kept/plain.txt", "Saved from {}\n\n  short text\n"},
      {"/kept/notes.md", "Saved from {}\n\n# Notes"},
      {"/kept/doc.pdf", std::string("%PDF-1.4\0\x01\x02", 11), false, "pdf"},
      {"/kept/agent", "Saved from {}\n\n" + std::string(knowledge::PAGE_USER_AGENT)},
      {"/kept/data.json", "{} is not a web page, text or a PDF (application/json), so Plovern cannot read it", true},
      {"/kept/forbidden", "{} answered 403 Forbidden: if it needs a sign-in, save its text as a file and upload that instead",
       true},
      {"/kept/to-login",
       "{} needs a sign-in, so Plovern cannot read it: save its text as a file and upload that instead", true},
      {"/kept/to-authwall",
       "{} needs a sign-in, so Plovern cannot read it: save its text as a file and upload that instead", true},
      {"/kept/over.txt", "{} is larger than 10 MB", true},
      {"/kept/over-chunked", "{} is larger than 10 MB", true},
      {"/kept/to-ftp", "could not open {}: only http and https addresses are fetched", true},
  };
  for (const auto& c : cases) {
    const std::string url = web.url() + c.path;
    std::string expected = c.expected;
    // The search resumes after the inserted address, so replaced text is not scanned again. A row
    // with two marks gets both filled.
    for (auto at = expected.find("{}"); at != std::string::npos; at = expected.find("{}", at + url.size()))
      expected.replace(at, 2, url);
    auto page = knowledge::fetch_page(how, url);
    if (c.fails) {
      ASSERT_FALSE(page) << c.path;
      EXPECT_EQ(page.error(), expected) << c.path;
      continue;
    }
    ASSERT_TRUE(page) << c.path << ": " << page.error();
    // Only the start is compared, so a row need not hold the whole document. Data shorter than
    // expected still fails, as substr then returns less.
    EXPECT_EQ(page->data.substr(0, expected.size()), expected) << c.path;
    EXPECT_EQ(page->extension, c.extension) << c.path;
    EXPECT_EQ(page->fetched_at, 42);
  }
  auto exact = knowledge::fetch_page(how, web.url() + "/kept/exact.txt");
  ASSERT_TRUE(exact);
  auto article = knowledge::fetch_page(how, web.url() + "/kept/article.html");
  ASSERT_TRUE(article);
  EXPECT_EQ(article->title, "About & Me | Mira");
  // These three pieces of text must not reach the kept Markdown.
  EXPECT_EQ(article->data.find("Footer"), std::string::npos);
  EXPECT_EQ(article->data.find("var x"), std::string::npos);
  EXPECT_EQ(article->data.find("Home Blog"), std::string::npos);
  EXPECT_EQ(knowledge::page_post_body(*article).dump().substr(0, 8), R"({"url":")");
  std::vector<std::string> keys;
  const auto body = knowledge::page_post_body(*article);
  for (const auto& [key, value] : body.items()) keys.push_back(key);
  // Compares the order as well as the names, so moving an assignment in page_post_body breaks
  // this.
  EXPECT_EQ(keys, (std::vector<std::string>{"url", "title", "extension", "fetchedAt", "data"}));
}

// One answer written byte for byte on 127.0.0.1, for what the HTTP library
// of the web host will not send: a page with no Content-Type header at all.
class RawAnswer {
 public:
  // The socket listens before the thread starts, so a client may connect at once and wait in the
  // backlog until accept runs.
  explicit RawAnswer(std::string answer) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero-initialising leaves the port at 0, which asks the system for a free one; getsockname
    // reads back the port it chose.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at);
    ::listen(listener_, 1);
    socklen_t size = sizeof at;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size);
    port_ = ntohs(at.sin_port);
    // Serves a single connection and then ends, so each test needs its own RawAnswer per fetch.
    thread_ = std::thread([this, answer = std::move(answer)] {
      const int peer = ::accept(listener_, nullptr, nullptr);
      if (peer < 0) return;
      std::string request;
      char buffer[1024];
      // The blank line that ends the request headers may be split over two reads, so the search
      // runs on all the text gathered so far.
      while (request.find("\r\n\r\n") == std::string::npos) {
        const auto got = ::read(peer, buffer, sizeof buffer);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
      }
      // write may take only part of the answer, so each round goes on from the bytes already sent.
      for (std::size_t sent = 0; sent < answer.size();) {
        const auto wrote = ::write(peer, answer.data() + sent, answer.size() - sent);
        if (wrote <= 0) break;
        sent += static_cast<std::size_t>(wrote);
      }
      ::close(peer);
    });
  }
  // On Linux the shutdown wakes an accept that no client ever reached, without which join would
  // wait forever. The descriptor is closed last because the thread uses it until it ends.
  ~RawAnswer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/about"; }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

TEST(KeptPages, NoContentTypeAtAllReadsAsHtml) {
  // Each sentence has 29 visible characters, so eight give 232 and clear the 200 that fetch_page
  // requires.
  const std::string html = "<html><head><title>About Mira</title></head><body><p>" +
                           testing::repeat("Mira Kestel writes about bridges. ", 8) + "</p></body></html>";
  RawAnswer web("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(html.size()) +
                "\r\nConnection: close\r\n\r\n" + html);
  cloud::HttpClient http;
  const knowledge::PageFetch how{&http, [] { return std::int64_t{42}; }, true};
  auto page = knowledge::fetch_page(how, web.url());
  ASSERT_TRUE(page) << page.error();
  EXPECT_EQ(page->extension, "md");
  EXPECT_EQ(page->title, "About Mira");
  EXPECT_TRUE(page->data.starts_with("# About Mira\n\nSaved from " + web.url() + "\n\nMira Kestel writes"))
      << page->data;
}

// The words count inside a longer segment and in any case, but not in the host, the query or the
// fragment.
TEST(KeptPages, SignInWordsAnywhereInThePathOnly) {
  for (const char* yes : {"https://x.io/authwall", "https://x.io/Account/LOGIN", "https://x.io/a/mysignin-page",
                          "https://x.io/sign-in?next=/"})
    EXPECT_TRUE(knowledge::is_sign_in_page(yes)) << yes;
  for (const char* no : {"https://login.x.io/", "https://x.io/a?login=1", "https://x.io/#signin", "https://x.io"})
    EXPECT_FALSE(knowledge::is_sign_in_page(no)) << no;
}

TEST(KeptPages, MarkdownGoldens) {
  // The whole output is compared, so a stray trailing newline fails. Runs of white space shrink to
  // one space in a paragraph, while the pre row keeps both spaces of "x  = 1".
  const std::pair<const char*, const char*> goldens[] = {
      {"<h2>Talks</h2><p>One  <b>bold</b>\n<i>word</i></p>", "## Talks\n\nOne **bold** *word*"},
      {"<ul><li>a</li><li>b<ol><li>c</li></ol></li></ul>", "- a\n- b\n  1. c"},
      {"<p><a href=\"https://x.io/\">site</a> <img src=\"p.png\" alt=\"me\"></p>", "[site](https://x.io/) ![me](p.png)"},
      {"<blockquote><p>said</p></blockquote><hr><pre><code>x  = 1\ny</code></pre>", "> said\n\n---\n\n```\nx  = 1\ny\n```"},
      {"<table><tr><th>k</th><th>v</th></tr><tr><td>1</td><td>2</td></tr></table>", "k | v\n1 | 2"},
      {"<nav>menu</nav><svg><text>t</text></svg><noscript>js</noscript><iframe>f</iframe>kept", "kept"},
      {"", ""},
  };
  for (const auto& [html, markdown] : goldens) {
    auto got = knowledge::convert_html_to_markdown(html);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, markdown) << html;
  }
  EXPECT_EQ(knowledge::read_html_title("<TITLE>A &amp;  B</title>"), "A & B");
  // A blank title counts as none, so fetch_page heads the document with the address instead of an
  // empty line.
  EXPECT_EQ(knowledge::read_html_title("<title>  </title>"), std::nullopt);
  EXPECT_EQ(knowledge::read_html_title("<title>never closed"), std::nullopt);
  EXPECT_EQ(knowledge::read_html_title("<p>none</p>"), std::nullopt);
}

// Takes the store, the session and the recording server from KnowledgeTest.
class KeepPage : public KnowledgeTest {};

TEST_F(KeepPage, PostsWritesAndKeepsOneEntryPerId) {
  WebHost web;
  const knowledge::PageFetch how{&cloud->connection().http(), [] { return std::int64_t{7}; }, true};
  serve("POST", "/v1/orgs/o1/links", Reply::json(200, link_json("l1", "l1.md")));
  // An older entry is put in first, so the test can see that a new link goes ahead of it and does
  // not push it out.
  knowledge::put_kept_link_first(store(), links::Link{"l0", "u", std::nullopt, "l0.md", 1, 1});
  const std::string url = web.url() + "/kept/notes.md";
  // Both rounds get id "l1" from the server, so the second replaces the first: the list ends as
  // l1, l0, two entries and not three.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(knowledge::fetch_and_keep_page(store(), session(), how, url));
  EXPECT_EQ(testing::read_text(links() / "l1.md"), "Saved from " + url + "\n\n# Notes");
  const auto kept = knowledge::copy_kept_links(store());
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].id, "l1");
  const auto body = Json::parse(server.requests().back().body);
  EXPECT_EQ(body["url"], url);
  // The page is Markdown text, for which fetch_page sets no title.
  EXPECT_EQ(body["title"], nullptr);
  EXPECT_EQ(body["fetchedAt"], 7);

  // Joined to the links folder, this name would point at "l2.md" one level up, which is the path
  // checked next. The link must be listed even though no file is written.
  serve("POST", "/v1/orgs/o1/links", Reply::json(200, link_json("l2", "../l2.md")));
  ASSERT_TRUE(knowledge::fetch_and_keep_page(store(), session(), how, url));
  EXPECT_FALSE(std::filesystem::exists(store().folder / "l2.md"));
  EXPECT_EQ(knowledge::copy_kept_links(store())[0].id, "l2");

  // The count is taken before the failing fetch, so an equal count afterwards shows that a refused
  // page is not posted.
  const auto posts = server.count("POST", "/v1/orgs/o1/links");
  EXPECT_FALSE(knowledge::fetch_and_keep_page(store(), session(), how, web.url() + "/kept/forbidden"));
  EXPECT_EQ(server.count("POST", "/v1/orgs/o1/links"), posts);
}

}  // namespace
}  // namespace plovern_lib
