// host/scenario/README.md documents the scenario format: its table of commands and
// its table of assertions name exactly the commands and the `expect` and
// `print` forms the runner's tables hold, so neither can gain or lose one
// without the other.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/text_file.h"
#include "scenario/commands.h"
#include "scenario/expect.h"

namespace {

std::vector<std::string> words_of(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The `code` spans of the first cell of each row of the table whose header
// row is `header`, one list a row; "\|" in a cell is a bar.
std::vector<std::vector<std::string>> first_cells(const std::vector<std::string>& lines, const std::string& header) {
    std::vector<std::vector<std::string>> rows;
    bool in_table = false;
    for (const auto& line : lines) {
        if (line == header) {
            in_table = true;
            continue;
        }
        if (!in_table) continue;
        if (line.empty() || line[0] != '|') break;
        if (line.rfind("|---", 0) == 0) continue;
        std::string cell;
        for (std::size_t i = 1; i < line.size() && line[i] != '|'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') ++i;
            cell += line[i];
        }
        std::vector<std::string> spans;
        for (std::size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
            std::size_t close = cell.find('`', open + 1);
            if (close == std::string::npos) break;
            spans.push_back(cell.substr(open + 1, close - open - 1));
            open = close + 1;
        }
        rows.push_back(spans);
    }
    EXPECT_FALSE(rows.empty()) << "no table headed " << header;
    return rows;
}

std::set<std::string> as_set(const std::vector<std::string>& names) { return {names.begin(), names.end()}; }

std::string listed(const std::set<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? "none" : text;
}

// Both ways: what the tables hold is documented, what is documented is held.
void expect_same(const std::set<std::string>& documented, const std::set<std::string>& held, const std::string& what) {
    std::set<std::string> undocumented, unknown;
    for (const auto& name : held)
        if (documented.count(name) == 0) undocumented.insert(name);
    for (const auto& name : documented)
        if (held.count(name) == 0) unknown.insert(name);
    EXPECT_TRUE(undocumented.empty()) << what << " missing from host/scenario/README.md: " << listed(undocumented);
    EXPECT_TRUE(unknown.empty()) << what
                                 << " in host/scenario/README.md that the runner does not know: " << listed(unknown);
}

class ScenarioReadme : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string text;
        ASSERT_EQ(panel_host::read_text_file(HOST_README, "README", text), "");
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    std::vector<std::string> lines;
};

TEST_F(ScenarioReadme, DocumentsEveryCommandAndNoOther) {
    std::set<std::string> documented;
    std::set<std::string> print_forms;
    for (const auto& spans : first_cells(lines, "| command | meaning |"))
        for (const auto& span : spans) {
            auto words = words_of(span);
            ASSERT_FALSE(words.empty());
            documented.insert(words[0]);
            // print [NAME | events | ...]
            if (words[0] == "print")
                for (const auto& word : words_of(span.substr(span.find('[') + 1, span.find(']') - span.find('[') - 1)))
                    if (word != "|") print_forms.insert(word);
        }
    expect_same(documented, as_set(panel_host::names_of(panel_host::command_table())), "commands");
    auto held_print_forms = as_set(panel_host::print_form_names());
    held_print_forms.insert("NAME");
    expect_same(print_forms, held_print_forms, "print forms");
}

// `expect WHAT ...`, `expect NAME WHAT ...` and `expect NAME INDEX PROPERTY
// ...`. A span that does not start with `expect` gives another ending of the
// one before it: `expect NAME INDEX hidden` / `visible`.
TEST_F(ScenarioReadme, DocumentsEveryFormOfExpectAndNoOther) {
    std::set<std::string> forms, gauge_forms, element_forms;
    for (const auto& spans : first_cells(lines, "| assertion | passes when |")) {
        std::vector<std::string> form;
        for (const auto& span : spans) {
            auto words = words_of(span);
            if (words.empty()) continue;
            if (words[0] != "expect") {
                ASSERT_GE(form.size(), words.size()) << span << " ends no form before it";
                form.resize(form.size() - words.size());
                form.insert(form.end(), words.begin(), words.end());
            } else {
                form = words;
            }
            ASSERT_GE(form.size(), 2u) << span;
            if (form[1] != "NAME") {
                forms.insert(form[1]);
            } else if (form.size() > 2 && form[2] != "INDEX") {
                gauge_forms.insert(form[2]);
            } else if (form.size() > 3) {
                element_forms.insert(form[3]);
            } else {
                ADD_FAILURE() << span << " names no form";
            }
        }
    }
    expect_same(forms, as_set(panel_host::names_of(panel_host::expect_forms())), "expect forms");
    expect_same(gauge_forms, as_set(panel_host::names_of(panel_host::gauge_forms())), "expect NAME forms");
    expect_same(element_forms, as_set(panel_host::names_of(panel_host::element_forms())), "element properties");
}

}  // namespace
