/*
 * Builds the state by moving each handle into its member, then shares the cloud, the stores and
 * the notifier with the chat agent created here.
 */
#include "desktop/state/app_state.h"

namespace plovern_lib {

AppState::AppState(DatabaseHandle database_, std::shared_ptr<MonitorHandle> monitor_,
                   std::shared_ptr<KnowledgeStore> knowledge_, std::shared_ptr<SkillsStore> skills_,
                   ChangeNotifier notify_changed_, Workers workers_, LoginItemSwitch set_login_item_,
                   fs::path extension_folder, fs::path downloads, std::string version_,
                   std::shared_ptr<Updates> updates_, std::shared_ptr<CloudClient> cloud_)
    : database(std::move(database_)),
      monitor(std::move(monitor_)),
      knowledge(std::move(knowledge_)),
      skills(std::move(skills_)),
      agent(std::make_shared<ChatAgent>()),
      notify_changed(notify_changed_ ? std::move(notify_changed_) : [](const Topics&) {}),
      workers(std::move(workers_)),
      set_login_item(std::move(set_login_item_)),
      version(std::move(version_)),
      updates(std::move(updates_)),
      cloud(std::move(cloud_)) {
  // The agent is wired from the members, because the constructor's parameters have been moved from
  // by now. This also gives it the notifier that is never empty.
  agent->cloud = cloud;
  agent->knowledge = knowledge;
  agent->skills = skills;
  agent->notify_changed = notify_changed;
  // A knowledge folder of /data/knowledge gives /data; without a store the agent's data folder
  // keeps its default.
  if (knowledge) agent->setup.data_folder = knowledge->folder.parent_path();
  extension.folder = std::move(extension_folder);
  extension.downloads = std::move(downloads);
}

}  // namespace plovern_lib
