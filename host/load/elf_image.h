// The file checks of a native module (an ELF shared object of the host's
// own class) before the platform's loader sees it. The loader trusts the
// dynamic section: a table address, a string offset or a relocation that
// points past the file makes it fault. Every such word is checked here
// against the file and its loaded segments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace panel_host {

// What is wrong with the file's bytes ("the dynamic section's string table
// (DT_STRTAB 0x..) lies outside the loaded segments"), empty when the
// loader can be given it.
std::string elf_problem(const std::vector<std::uint8_t>& bytes);

// The file at `path` read and checked: why it cannot be loaded (its
// unreadable_file reasons, then elf_problem's), empty when it can be.
std::string elf_file_problem(const std::string& path);

}  // namespace panel_host
