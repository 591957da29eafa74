// Opening a module with the platform's loader, finding ImportTable and
// Linkage inside its image, and writing the host table before any call.
#include "load/module_loader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/environment.h"
#include "common/file_checks.h"
#include "load/elf_image.h"
#include "load/pe_image.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>
#endif

namespace panel_host {

std::string system_message_line(const std::string& message, const std::string& subject) {
    std::string line;
    for (std::size_t i = 0; i < message.size(); ++i) {
        char c = message[i];
        if (c == '%' && i + 1 < message.size()) {
            char next = message[i + 1];
            if (next >= '1' && next <= '9') {
                // %1 to %99, with an optional !printf format!
                i += 1;
                if (i + 1 < message.size() && message[i + 1] >= '0' && message[i + 1] <= '9') ++i;
                if (i + 1 < message.size() && message[i + 1] == '!') {
                    auto close = message.find('!', i + 2);
                    if (close != std::string::npos) i = close;
                }
                line += subject;
                continue;
            }
            if (next == '0') break;  // the message ends here
            ++i;
            if (next == 'n' || next == 'r' || next == 't')
                c = ' ';
            else
                c = next;  // "%%", "%.", "%!" and the like stand for the character
        }
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
        if (c == ' ' && (line.empty() || line.back() == ' ')) continue;
        line.push_back(c);
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == '.')) line.pop_back();
    return line;
}

namespace {

#if defined(_WIN32)

// The system's text for the last error, on one line. System messages may
// hold inserts ("Bad EXE format for %1."); they are formatted without
// arguments, and each insert is replaced by `subject`, the file the call was
// about.
std::string last_error_text(const std::string& subject) {
    char text[512] = {};
    DWORD code = GetLastError();
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                  sizeof text, nullptr);
    if (length == 0) return "error " + std::to_string(code);
    return system_message_line(std::string(text, length), subject);
}

// The folders the loader looks in for a library a module imports, in its
// order: beside the program, the folder the program added (the doctor adds
// the simulator's), the system's folders, the current folder, the path.
std::vector<std::string> library_folders() {
    std::vector<std::string> folders;
    char text[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, text, sizeof text);
    if (length > 0 && length < sizeof text) folders.push_back(folder_of(std::string(text, length)));
    length = GetDllDirectoryA(sizeof text, text);
    if (length > 0 && length < sizeof text) folders.emplace_back(text, length);
    length = GetSystemDirectoryA(text, sizeof text);
    if (length > 0 && length < sizeof text) folders.emplace_back(text, length);
    length = GetWindowsDirectoryA(text, sizeof text);
    if (length > 0 && length < sizeof text) folders.emplace_back(text, length);
    folders.emplace_back(".");
    std::string path = get_environment("PATH").value_or("");
    for (std::size_t at = 0; at <= path.size();) {
        std::size_t end = std::min(path.find(';', at), path.size());
        if (end > at) folders.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return folders;
}

// Of a module the loader refused: the first library it imports that the
// loader does not find, or finds and cannot load, named with why. Empty
// where each loads, and the fault is the module's own.
std::string failed_import(const PeImage& image) {
    for (const auto& import : image.imports) {
        const std::string& library = import.library;
        if (GetModuleHandleA(library.c_str()) != nullptr) continue;
        std::string found;
        for (const auto& folder : library_folders())
            if (file_status(folder + "\\" + library).kind == FileKind::regular) {
                found = folder + "\\" + library;
                break;
            }
        if (found.empty()) {
            std::string added;
            char text[MAX_PATH] = {};
            DWORD length = GetDllDirectoryA(sizeof text, text);
            if (length > 0 && length < sizeof text) added = std::string(text, length);
            return "needs " + library + ", which was not found beside the program, " +
                   (added.empty() ? std::string() : "in " + added + ", ") + "in the system's folders or on the path";
        }
        HMODULE loaded = LoadLibraryA(library.c_str());
        if (loaded == nullptr)
            return "needs " + library + ", which was found (" + found + ") and cannot be loaded (" +
                   last_error_text(library) + ")";
        FreeLibrary(loaded);
    }
    return "";
}

// `dependency`: `why` names a library the module needs, not the module.
void* open_library(const std::string& path, std::string& why, bool& dependency) {
    // The system loader trusts the file's export and import directories
    // and faults on damaged ones: the file is read and checked first, as
    // the inspector checks it, and only a sound one is handed over.
    auto read = read_pe_file(path);
    if (!read.ok()) {
        why = read.problem;
        return nullptr;
    }
    // Dependencies (the click-sound library) are searched beside the host
    // program first, as the simulator finds its own libraries.
    UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE library = LoadLibraryA(path.c_str());
    if (library == nullptr) {
        auto slash = path.find_last_of("/\\");
        why = last_error_text(slash == std::string::npos ? path : path.substr(slash + 1));
        // The system's reason names the module for a library it needs
        // ("the specified module could not be found"): the library named.
        if (std::string import = failed_import(read.image); !import.empty()) {
            why = import;
            dependency = true;
        }
    }
    SetErrorMode(old_mode);
    return library;
}

void* find_symbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void close_library(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

ImageRange image_of(void* library) {
    auto* base = static_cast<unsigned char*>(library);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    ImageRange range;
    range.begin = reinterpret_cast<std::uintptr_t>(base);
    range.end = range.begin + nt->OptionalHeader.SizeOfImage;
    return range;
}

#else

// `dependency`: `why` names a library the module needs, not the module.
void* open_library(const std::string& path, std::string& why, bool& dependency) {
    // The loader trusts the file's dynamic section and faults on a damaged
    // one: only a file that passes the checks is handed over.
    why = elf_file_problem(path);
    if (!why.empty()) return nullptr;
    // A path without a slash would be searched for; a module is always a file.
    std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* text = dlerror();
        why = text != nullptr ? text : "cannot be loaded";
        // dlerror begins with the file it is about: the module's own path,
        // kept out; a library the module needs, named ("FSSound.so: cannot
        // open shared object file: ...", a found one by its path).
        const std::size_t colon = why.find(": ");
        if (why.rfind(file + ": ", 0) == 0) {
            why = why.substr(file.size() + 2);
        } else if (colon != std::string::npos) {
            const std::string found = why.substr(0, colon), reason = why.substr(colon + 2);
            const std::size_t slash = found.find_last_of('/');
            const std::string library_file = slash == std::string::npos ? found : found.substr(slash + 1);
            dependency = true;
            why = reason.rfind("cannot open shared object file", 0) == 0
                      ? "needs " + library_file +
                            ", which was not found on the module's run path, the library path or in the system's "
                            "folders"
                      : "needs " + library_file + ", which was found (" + found + ") and cannot be loaded (" + reason +
                            ")";
        }
    }
    return library;
}

void* find_symbol(void* library, const char* name) { return dlsym(library, name); }

void close_library(void* library) { dlclose(library); }

ImageRange image_of(void* library) {
    struct link_map* map = nullptr;
    ImageRange range;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return range;
    struct Search {
        ElfW(Addr) base;
        ImageRange* range;
    } search{map->l_addr, &range};
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void* data) -> int {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_addr != s->base) return 0;
            std::uintptr_t low = UINTPTR_MAX, high = 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const auto& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_LOAD) continue;
                std::uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
                if (begin < low) low = begin;
                if (begin + ph.p_memsz > high) high = begin + ph.p_memsz;
            }
            if (high > low) *s->range = ImageRange{low, high};
            return 1;
        },
        &search);
    return range;
}

#endif

LoadResult failure(const std::string& path, const std::string& what) {
    LoadResult result;
    result.error = path + ": " + what;
    return result;
}

}  // namespace

std::string module_name_of(const std::string& path) {
    auto slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

LoadResult load_module(const std::string& path, HOST_PANEL_TABLE* table) {
    // Nothing but a regular file goes to the platform's loader: a pipe
    // would make it wait for ever.
    if (auto why = unreadable_file(path, "module file", kMaxModuleFileBytes); !why.empty()) return failure(path, why);
    std::string why;
    bool dependency = false;
    void* library = open_library(path, why, dependency);
    if (library == nullptr) return failure(path, dependency ? why : "not a loadable module (" + why + ")");

    LoadedModule module;
    module.path = path;
    module.library = library;
    module.image = image_of(library);
    auto reject = [&](const std::string& what) {
        close_library(library);
        return failure(path, what);
    };

    module.import_table = static_cast<GAUGESIMPORT*>(find_symbol(library, "ImportTable"));
    module.linkage = static_cast<GAUGESLINKAGE*>(find_symbol(library, "Linkage"));
    if (module.import_table == nullptr) return reject("exports no ImportTable");
    if (module.linkage == nullptr) return reject("exports no Linkage");
    if (!module.image.contains(module.import_table, sizeof(GAUGESIMPORT)))
        return reject("ImportTable lies outside the module's image");
    if (!module.image.contains(module.linkage, sizeof(GAUGESLINKAGE)))
        return reject("Linkage lies outside the module's image");
    if (module.linkage->ModuleID != GAUGE_MODULE_ID)
        return reject("Linkage identifier is " + std::to_string(module.linkage->ModuleID) + ", not " +
                      std::to_string(GAUGE_MODULE_ID));

    GAUGESIMPORT_ENTRY* panels = nullptr;
    for (auto& entry : module.import_table->entries) {
        if (entry.fnID == IMPORT_ID_PANELS) panels = &entry;
        if (entry.fnID == 0) break;
    }
    if (panels == nullptr) return reject("ImportTable has no entry 0x0F");

    GAUGE_HEADER* header = module.linkage->gauge_table[0];
    if (header == nullptr) return reject("Linkage names no gauge header (empty gauge table)");
    if (!module.image.contains(header, sizeof(GAUGE_HEADER)))
        return reject("the gauge header lies outside the module's image");

    // Before anything in the module runs, it must see the host table.
    panels->fnptr = table;
    module.header = header;

    LoadResult result;
    result.module = module;
    return result;
}

void unload_module(LoadedModule& module) {
    if (module.library != nullptr) close_library(module.library);
    module = LoadedModule{};
}

}  // namespace panel_host
