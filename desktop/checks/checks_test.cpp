#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "desktop/checks/chosen_file.h"
#include "desktop/checks/link.h"
#include "desktop/knowledge/file_name.h"
#include "testing/test_folder.h"

namespace plovern_lib::checks {
namespace {

TEST(NormalizeLink, MakesWebAddresses) {
  const struct {
    std::string_view input;
    std::string href;
  } passes[] = {
      {"  example.com/path  ", "https://example.com/path"},
      {"\u00a0example.com\u3000", "https://example.com/"},
      {"HTTPS://EXAMPLE.COM", "https://example.com/"},
      {"http://Example.com:8080/a?b#c", "http://example.com:8080/a?b#c"},
      {"203.0.113.9/x", "https://203.0.113.9/x"},
      {"https://www.example.co.uk/a b", "https://www.example.co.uk/a%20b"},
      // Without "://" the text is taken as an https address, whatever it holds.
      {"mailto:someone@example.com", "https://mailto:someone@example.com/"},
  };
  for (const auto& c : passes) {
    auto url = normalize_link(c.input);
    ASSERT_TRUE(url) << c.input << ": " << url.error();
    EXPECT_EQ(url->href(), c.href);
  }
  const struct {
    std::string_view input;
    std::string message;
  } fails[] = {
      {" localhost ", R"("localhost" is not a web address)"},
      {"localhost:3000", R"("localhost:3000" is not a web address)"},
      {"http://intranet/wiki", R"("http://intranet/wiki" is not a web address)"},
      {"ftp://example.com/file", R"("ftp://example.com/file" is not a web address)"},
      {"http://[2001:db8::1]/", R"("http://[2001:db8::1]/" is not a web address)"},
      {"http://[::ffff:1.2.3.4]/", R"("http://[::ffff:1.2.3.4]/" is not a web address)"},
      {"say \"hi\"", R"("say \"hi\"" is not a web address)"},
      {"a\tb\\c", R"("a\tb\\c" is not a web address)"},
      {"", R"("" is not a web address)"},
      {"https://", R"("https://" is not a web address)"},
  };
  for (const auto& c : fails) {
    auto url = normalize_link(c.input);
    ASSERT_FALSE(url) << c.input;
    EXPECT_EQ(url.error(), c.message);
  }
}

TEST(KnowledgeFileName, AllowsTextFilesAndPdfs) {
  for (const char* ok :
       {"notes.md", "Plan.MARKDOWN", "a.b.txt", "report.Pdf", "data.csv", "x.json", "p.html", "p.HTM"})
    EXPECT_EQ(knowledge::check_knowledge_file_name(ok), ok);
  const struct {
    std::string_view name;
    std::string message;
  } refused[] = {
      {"", R"("" is not a file name Plovern can use)"},
      {".hidden.md", R"(".hidden.md" is not a file name Plovern can use)"},
      {"a/b.md", R"("a/b.md" is not a file name Plovern can use)"},
      {"c:notes.md", R"("c:notes.md" is not a file name Plovern can use)"},
      {"a\\b.md", R"("a\\b.md" is not a file name Plovern can use)"},
      {"photo.jpg",
       "Plovern reads text files and PDFs (md, markdown, txt, pdf, csv, json, html, htm), not photo.jpg"},
      {"README",
       "Plovern reads text files and PDFs (md, markdown, txt, pdf, csv, json, html, htm), not README"},
  };
  for (const auto& c : refused) EXPECT_EQ(knowledge::check_knowledge_file_name(c.name).error(), c.message);
}

TEST(ChosenFile, ChecksNameThenSize) {
  testing::TestFolder folder;
  const auto write = [&](const std::string& name, std::size_t bytes) {
    const auto path = folder.path() / name;
    std::ofstream(path) << std::string(bytes, 'x');
    return path;
  };
  EXPECT_EQ(check_chosen_file(write("exact.txt", chosen_file_cap)), "exact.txt");
  EXPECT_EQ(check_chosen_file(write("over.txt", chosen_file_cap + 1)).error(),
            "over.txt is larger than 10 MB");
  // The name is refused before the size is read: this one does not exist.
  EXPECT_EQ(check_chosen_file(folder.path() / "gone.exe").error(),
            "Plovern reads text files and PDFs (md, markdown, txt, pdf, csv, json, html, htm), not gone.exe");
  EXPECT_EQ(check_chosen_file(folder.path() / "gone.md").error(),
            "could not read or write the file: No such file or directory");
  // Links are followed to the file they name.
  const auto target = write("big.csv", chosen_file_cap + 1);
  ASSERT_EQ(::symlink(target.c_str(), (folder.path() / "link.csv").c_str()), 0);
  EXPECT_EQ(check_chosen_file(folder.path() / "link.csv").error(), "link.csv is larger than 10 MB");
  EXPECT_EQ(check_chosen_file("/").error(), "/ has no usable name");
  EXPECT_EQ(check_chosen_file("/tmp/..").error(), "/tmp/.. has no usable name");
  EXPECT_EQ(check_chosen_file("/tmp/bad\xff.md").error(), "/tmp/bad\xef\xbf\xbd.md has no usable name");
}

}  // namespace
}  // namespace plovern_lib::checks
