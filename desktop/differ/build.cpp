/*
 * Turns one diff into ordered groups of files by asking Claude Code about its patches.
 * order_diff_files fetches what it needs, refuses paths too long for a pass, writes the patches
 * into the working folder and only then starts asking. A small diff takes one pass that places and
 * orders at once; a larger one is placed in passes, then ordered layer by layer, and the pieces
 * are joined. Each question goes through ask_pass, which repeats it once with the refusal when an
 * answer isn't accepted. The first step that fails ends the work, and its sentence travels up as
 * the DiffOutcome.
 */
#include "desktop/differ/build.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <type_traits>
#include <utility>

#include "desktop/differ/answers.h"
#include "desktop/differ/pass_room.h"
#include "desktop/differ/plan.h"
#include "desktop/differ/prompt.h"
#include "desktop/platform/files.h"
#include "desktop/remote/diffs.h"
#include "desktop/remote/github.h"
#include "desktop/remote/settings.h"
#include "layers/grouping.h"

namespace plovern_lib::differ::build {

namespace {

using plovern_core::layers::Layer;

// A descriptor closed when it goes.
struct Descriptor {
  // Copying is deleted because two owners would close the same number twice, and by then it might
  // belong to another file.
  int fd = -1;
  explicit Descriptor(int f) : fd(f) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { platform::close_fd(fd); }
};

std::unexpected<std::string> unwritten(std::string_view why) {
  return std::unexpected(fmt::format("its patches couldn't be written: {}", why));
}

// Call it straight after the failing call, since any later system call may overwrite errno. In a
// return statement the text is made before the local descriptors close.
std::unexpected<std::string> unwritten_errno() {
  return unwritten(platform::error_text(errno));
}

// The folder `name` inside `parent`, made when missing, opened without
// following a link at its name.
int open_child_folder(int parent, const char* name) {
  // EEXIST also covers a file or a link at that name. The open below settles it: O_DIRECTORY
  // refuses a file and O_NOFOLLOW a link, so both end as -1 with errno set. The mode applies only
  // to a folder made here.
  if (::mkdirat(parent, name, 0700) != 0 && errno != EEXIST) return -1;
  return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// What every pass asks with, and where its runs' reads are counted.
struct Asking {
  // Copied afresh for each pass, while the tracker and setup are references that must outlive the
  // passes.
  agent::Question base;
  progress::ProgressTracker& tracker;
  const BuildSetup& setup;
  std::stop_token stop;
};

// Asks until the check accepts an answer, twice at most: what it yields, or
// the sentence that ends the preparation.
template <class Read, class Check>
auto ask_pass(const Asking& asking, const std::string& first, answers::Json schema, Read read, Check check)
    -> Result<typename std::invoke_result_t<Check, const typename std::invoke_result_t<Read, const answers::Json&>::value_type&>::value_type> {
  // A copy, so that one pass's schema and prompt never reach the next. The return type is worked
  // out from `check`: whatever its Result holds is what the pass yields.
  agent::Question question = asking.base;
  question.schema = std::move(schema);
  auto observer = [&asking](const answers::Json& event) { asking.tracker.note_patch_reads(event); };
  std::string refusal;
  for (int attempt = 1; attempt <= plan::attempts_per_pass; ++attempt) {
    // The retry is built from the first question and the latest refusal, so it carries the
    // original text once.
    question.prompt = attempt == 1 ? first : plan::retry_question(first, refusal);
    auto answer = agent::ask_claude_for_json(question, observer, asking.stop, asking.setup.question);
    // A run that gives no answer ends the pass at once. Only an answer that was read or checked
    // and refused earns another attempt.
    if (!answer) return std::unexpected(std::move(answer.error()));
    auto keyed = read(*answer);
    if (!keyed) {
      refusal = std::move(keyed.error());
      continue;
    }
    auto accepted = check(*keyed);
    if (accepted) return std::move(*accepted);
    refusal = std::move(accepted.error());
  }
  // Names only the last refusal. The word `twice` goes with attempts_per_pass being 2, so change
  // them together.
  return std::unexpected(fmt::format("Claude's answer was refused twice: {}", refusal));
}

// Null stands both for Other and for an id that isn't in the list. Otherwise the pointer leads
// into `layers` and holds while that vector is left alone.
const Layer* find_layer(const std::vector<Layer>& layers, const std::optional<std::string>& id) {
  if (!id) return nullptr;
  auto found = std::ranges::find(layers, *id, &Layer::id);
  return found == layers.end() ? nullptr : &*found;
}

// Consecutive groups of one layer become one, empty ones go, and the rest
// stand in the layers' order with Other last.
std::vector<Group> join_groups(std::vector<Group> groups, const std::vector<Layer>& layers) {
  // Passes of `data` with files 1 and 2, `data` with 3 and `ui` with 4 become `data` with 1, 2, 3
  // and `ui` with 4. Only neighbours are joined, which is enough because plan_ordering_passes puts
  // the passes of one layer side by side.
  std::vector<Group> joined;
  for (auto& group : groups) {
    if (!joined.empty() && joined.back().layer == group.layer) {
      auto& files = joined.back().files;
      files.insert(files.end(), std::make_move_iterator(group.files.begin()),
                   std::make_move_iterator(group.files.end()));
      continue;
    }
    joined.push_back(std::move(group));
  }
  std::erase_if(joined, [](const Group& group) { return group.files.empty(); });
  auto rank = [&layers](const Group& group) {
    const Layer* layer = find_layer(layers, group.layer);
    // The distance from the start of the vector is the layer's index. With two layers the ranks
    // are 0 and 1, and Other gets 2, which puts it last.
    return layer ? static_cast<std::size_t>(layer - layers.data()) : layers.size();
  };
  std::ranges::stable_sort(joined, {}, rank);
  return joined;
}

// Holds references only, all to things that live in order_diff_files or its caller until the
// passes are over.
struct Context {
  const Diff& diff;
  const plovern_core::github::Repository& repository;
  const prompt::FileIndex& index;
  const Asking& asking;
  const pass_room::PassCosts& costs;
};

// The whole check already yields groups by layer with Other last, so nothing is joined here.
DiffOutcome one_pass(const Context& c, const std::vector<std::string>& paths) {
  c.asking.tracker.set_step("Ordering the files");
  const auto question =
      prompt::whole_question(c.repository, c.diff.layers, prompt::index_entries(paths, c.index));
  auto groups = ask_pass(
      c.asking, question, answers::keyed_schema(paths, answers::whole_file_schema(c.diff.layers)),
      answers::read_whole_answer,
      [&](const answers::Keyed<answers::Whole>& a) { return answers::check_whole_answer(a, paths, c.diff.layers); });
  if (!groups) return DiffOutcome::failed(std::move(groups.error()));
  return DiffOutcome::built(std::move(*groups));
}

// 400 short paths of one folder are placed in passes of 300 and 100. If 200 of them land in one
// layer, that layer is ordered in passes of 150 and 50, which join_groups makes one group again.
DiffOutcome passes(const Context& c, const std::vector<std::string>& paths) {
  const auto& layers = c.diff.layers;
  const auto placing =
      plan::chunk_diff_files(paths, plan::placing_pass_files, pass_room::room_of(c.costs.place));
  std::vector<answers::Placement> placements;
  for (std::size_t k = 0; k < placing.size(); ++k) {
    const auto& pass = placing[k];
    c.asking.tracker.set_step(fmt::format("Placing files {} of {}", k + 1, placing.size()));
    const auto question = prompt::placing_question(c.repository, layers, prompt::index_entries(pass, c.index));
    auto placed = ask_pass(
        c.asking, question, answers::keyed_schema(pass, answers::place_file_schema(layers)),
        answers::read_place_answer,
        [&](const answers::Keyed<answers::Place>& a) { return answers::check_place_answer(a, pass, layers); });
    if (!placed) return DiffOutcome::failed(std::move(placed.error()));
    // Ordering can be planned only once the placements of all passes are gathered, because a
    // layer's files may come from several of them.
    placements.insert(placements.end(), std::make_move_iterator(placed->begin()),
                      std::make_move_iterator(placed->end()));
  }
  std::vector<Group> groups;
  for (const auto& pass :
       plan::plan_ordering_passes(placements, layers, pass_room::room_of(c.costs.ordered))) {
    const Layer* layer = find_layer(layers, pass.layer);
    c.asking.tracker.set_step(fmt::format("Ordering {}", layer ? layer->name : "Other"));
    const auto question = prompt::ordering_question(c.repository, prompt::index_entries(pass.paths, c.index), layer);
    auto group = ask_pass(c.asking, question, answers::keyed_schema(pass.paths, answers::ordered_file_schema()),
                          answers::read_ordered_answer, [&](const answers::Keyed<answers::Ordered>& a) {
                            return answers::check_ordered_answer(a, pass.paths, pass.layer, layers);
                          });
    if (!group) return DiffOutcome::failed(std::move(group.error()));
    groups.push_back(std::move(*group));
  }
  return DiffOutcome::built(join_groups(std::move(groups), layers));
}

}  // namespace

// Expects a path of the form data/diffs/id without a trailing slash, which would leave filename()
// empty. Each folder below the first is opened from its parent's descriptor rather than by full
// path, so a folder renamed or replaced by a link midway doesn't redirect the writes.
Result<void> write_patches(const std::filesystem::path& folder, const std::vector<File>& files) {
  std::error_code ec;
  std::filesystem::create_directories(folder.parent_path().parent_path(), ec);
  if (ec) return unwritten(ec.message());
  Descriptor data(::open(folder.parent_path().parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (data.fd < 0) return unwritten_errno();
  Descriptor diffs(open_child_folder(data.fd, folder.parent_path().filename().c_str()));
  if (diffs.fd < 0) return unwritten_errno();
  Descriptor work(open_child_folder(diffs.fd, folder.filename().c_str()));
  if (work.fd < 0) return unwritten_errno();
  Descriptor patches(open_child_folder(work.fd, "patches"));
  if (patches.fd < 0) return unwritten_errno();
  // The position counts files without a patch too: with patches at 0 and 2 only, the names are
  // those of 0 and 2. Numbering just the written ones would break the tie between name and place
  // in the list.
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i].patch) continue;
    // The prefix is cut off because the file is opened from the descriptor of `patches` itself.
    const std::string name = prompt::patch_file_name(i).substr(std::string_view("patches/").size());
    // O_TRUNC empties a file left by an earlier preparation, so a shorter patch keeps no tail of
    // the old one.
    Descriptor file(
        ::openat(patches.fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.fd < 0) return unwritten_errno();
    if (auto written = platform::write_all(file.fd, *files[i].patch); !written) return unwritten(written.error());
  }
  return {};
}

// Tests are left out of the questions only; their patches are still written and counted.
std::vector<std::string> paths_to_place(const std::vector<File>& files) {
  std::vector<std::string> paths;
  for (const auto& file : files)
    if (!plovern_core::layers::is_test_file(file.path)) paths.push_back(file.path);
  return paths;
}

std::size_t count_patches(const std::vector<File>& files) {
  return static_cast<std::size_t>(std::ranges::count_if(files, [](const File& f) { return f.patch.has_value(); }));
}

DiffOutcome order_diff_files(const progress::ProgressSink& sink, const cloud::OrgSession& session,
                             const Diff& diff, const std::filesystem::path& folder, const BuildSetup& setup,
                             std::stop_token stop) {
  auto snapshot = remote::diffs::request_diff_snapshot(session, diff.id, stop);
  if (!snapshot) return DiffOutcome::failed(std::move(snapshot.error()));
  // Two layers of result: the outer one fails when the request does, the inner one is empty when
  // the diff no longer exists. The first is reported as a failure, the second isn't reported.
  if (!*snapshot) return DiffOutcome::gone("the diff is gone");
  const auto& files = (*snapshot)->files;

  auto repositories = cloud::forget_session_if_signed_out(*session.client, session.token,
                                                          remote::github::request_repositories(session, stop));
  if (!repositories) return DiffOutcome::failed(std::move(repositories.error()));
  auto& listed = repositories->repositories;
  auto repository = std::ranges::find(listed, diff.repository_id, &plovern_core::github::Repository::id);
  if (repository == listed.end()) return DiffOutcome::gone("its repository is gone");

  auto settings = remote::fetch_member_settings(session, stop);
  if (!settings) return DiffOutcome::failed(std::move(settings.error()));

  const auto paths = paths_to_place(files);
  const pass_room::PassCosts costs(diff.layers);
  // Stands before the patches are written and before any question, so a diff that can't be asked
  // about costs neither disk nor a run.
  if (auto refused = pass_room::refuse_long_paths(paths, costs))
    return DiffOutcome::failed(std::move(*refused));

  if (auto written = write_patches(folder, files); !written) return DiffOutcome::failed(std::move(written.error()));

  progress::ProgressTracker tracker(diff.id, count_patches(files), sink);
  agent::Question base;
  base.system = prompt::system_prompt();
  base.working_folder = folder;
  base.read_tools = true;
  base.model = settings->model;
  base.effort = settings->effort;
  const Asking asking{std::move(base), tracker, setup, stop};
  const prompt::FileIndex index(files);
  const Context context{diff, *repository, index, asking, costs};
  // Paths too long for the one pass together are read in smaller passes.
  const bool one = paths.size() <= plan::single_pass_files && pass_room::fit_one_pass(costs.whole, paths);
  return one ? one_pass(context, paths) : passes(context, paths);
}

}  // namespace plovern_lib::differ::build
