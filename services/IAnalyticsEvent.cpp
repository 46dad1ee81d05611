#include "services/IAnalyticsEvent.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace game {

std::string eventClassName(const IAnalyticsEvent& event) {
    const char* mangled = typeid(event).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
    // Drop the namespaces of the class itself, not those inside template arguments.
    const std::size_t open = name.find('<');
    const std::size_t scope = name.rfind("::", open);
    if (scope != std::string::npos) {
        name.erase(0, scope + 2);
    }
    return name;
}

}  // namespace game
