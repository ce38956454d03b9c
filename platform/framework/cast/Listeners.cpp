/*
 * Records, under one mutex, which pointers refer to each listener and which hooks want to hear of
 * a destroyed one. Pointers enter and leave through Track and Untrack; a listener's destructor
 * calls Destroyed, which clears them first and then runs the hooks.
 */
#include "framework/cast/Listeners.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<const void*, std::vector<fw::ListenerRegistry::Ref*>> refs;
    std::map<int, fw::ListenerRegistry::Hook> hooks;
    int nextHook = 1;
};

Registry& Reg() {
    static Registry* reg = new Registry; // never destroyed: listeners may die during exit
    return *reg;
}

} // namespace

namespace fw {

int ListenerRegistry::AddHook(Hook hook) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    int id = r.nextHook++;
    r.hooks[id] = std::move(hook);
    return id;
}

void ListenerRegistry::RemoveHook(int id) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.hooks.erase(id);
}

void ListenerRegistry::Destroyed(const void* listener) {
    Registry& r = Reg();
    std::vector<Ref*> refs;
    std::vector<Hook> hooks;
    {
        // Only the copying happens under the lock. The calls come after it, because a hook may use
        // the registry itself and this mutex cannot be locked twice by one thread.
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.refs.find(listener);
        if (it != r.refs.end()) {
            refs.swap(it->second);
            r.refs.erase(it);
        }
        hooks.reserve(r.hooks.size());
        for (auto& h : r.hooks)
            hooks.push_back(h.second);
    }
    for (Ref* ref : refs)
        ref->ListenerGone();
    for (auto& hook : hooks)
        hook(listener);
}

void ListenerRegistry::Track(const void* listener, Ref* ref) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.refs[listener].push_back(ref);
}

void ListenerRegistry::Untrack(const void* listener, Ref* ref) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.refs.find(listener);
    if (it == r.refs.end())
        return;
    auto& v = it->second;
    auto pos = std::find(v.begin(), v.end(), ref);
    // The last entry fills the gap, so removal is cheap but the order is not kept.
    if (pos != v.end()) {
        *pos = v.back();
        v.pop_back();
    }
    // Empty entries go, or the map would keep growing with addresses nobody refers to.
    if (v.empty())
        r.refs.erase(it);
}

} // namespace fw
