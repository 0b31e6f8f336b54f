#pragma once

// Objects handed to the shell for the life of the process, looked up by
// their type. Before a type is handed over a look-up finds nothing; a second
// value of a type already present is ignored.

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

namespace plovern_lib {

class ManagedState {
 public:
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard guard(lock_);
    return values_.try_emplace(std::type_index(typeid(T)), std::move(value)).second;
  }
  template <class T>
  std::shared_ptr<T> try_get() const {
    std::lock_guard guard(lock_);
    auto found = values_.find(std::type_index(typeid(T)));
    return found == values_.end() ? nullptr : std::static_pointer_cast<T>(found->second);
  }

 private:
  // Guards values_; held only to look a type up or add one.
  mutable std::mutex lock_;
  std::map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace plovern_lib
