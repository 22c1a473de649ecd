/*
 * Shared scaffolding for the script tests: RegisterTables fills the language tables and five test
 * built-ins once, and Reset, called at the start of each case, restores instances, globals,
 * scripts, settings, error state and hooks, then empties Output(). Output() and Parents() are
 * process-wide statics: out() and the error-form hook append lines to Output(), and Parent,
 * installed as the instance parent lookup, reads Parents().
 */
#include "Script_TestSupport.h"

#include <sstream>

namespace scripttest {
namespace {
void F_Out(RValue&, CInstance*, CInstance*, int argc, const RValue* args) {
    std::string line;
    // Arguments are joined by single spaces, with strings quoted by Show, so out(1, "a") records 1
    // "a".
    for (int i = 0; i < argc; ++i) line += (i ? " " : "") + Show(args[i]);
    Output().push_back(line);
}

void F_Create(RValue& result, CInstance*, CInstance*, int, const RValue* args) {
    result.SetReal(Instances::Create(RoundInt(args[0].val), 0, 0)->i_id);
}

void F_Destroy(RValue&, CInstance* self, CInstance*, int, const RValue*) {
    // Only marks the calling instance; nothing here removes it.
    self->i_marked = true;
}

void F_Error(RValue&, CInstance*, CInstance*, int, const RValue* args) {
    RuntimeError(args[0].Text(), false);
}

int32_t Parent(int32_t obj) {
    auto it = Parents().find(obj);
    // -1 is the answer for an object without an entry in Parents().
    return it == Parents().end() ? -1 : it->second;
}

bool RecordErrorForm(const std::string& text, bool) {
    // Keeps only the text after the last CR LF CR LF and turns each CR into '|', so
    // "head\r\n\r\nA\rB" is recorded as "report: A|B".
    size_t p = text.rfind("\r\n\r\n");
    std::string msg = p == std::string::npos ? text : text.substr(p + 4);
    for (char& ch : msg)
        if (ch == '\r') ch = '|';
    Output().push_back("report: " + msg);
    return false;  // Ignore
}
}  // namespace

std::vector<std::string>& Output() {
    static std::vector<std::string> out;
    return out;
}

std::map<int, int>& Parents() {
    static std::map<int, int> p;
    return p;
}

void RegisterTables() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterBuiltinVariables();
    RegisterBuiltinConstants();
    RegisterAllFunctions();
    AddFunctions({
        {"out", F_Out, ARGS_ANY},
        {"create", F_Create, 1},
        {"destroy", F_Destroy, 0},
        {"error", F_Error, 1},
        {"two",
         [](RValue& r, CInstance*, CInstance*, int, const RValue* a) { r.SetReal(a[0].val + a[1].val); }, 2},
    });
}

void Reset() {
    RegisterTables();
    Instances::SetParentFunc(Parent);
    Instances::Clear();
    // Pins the id counter so every case numbers its instances from the same start.
    Instances::LastInstanceId() = 100000;
    Parents().clear();
    InitGlobals();
    ClearScripts();
    ScriptSettings() = RScriptSettings();
    ResetErrorReporting();
    ClearCodeError();
    // Defaults first, so hooks an earlier case installed do not carry over; only then are dialogs
    // redirected to the recorder.
    ErrorHooks() = RErrorHooks();
    ErrorHooks().showErrorForm = RecordErrorForm;
    Output().clear();
}

std::string Show(const RValue& v) {
    return v.IsString() ? "\"" + v.Text() + "\"" : ValueToText(v);
}

std::string ErrorSummary(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream ss(text);
    for (std::string l; std::getline(ss, l, '\r');) lines.push_back(l);
    std::string out, line;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.rfind("Error in code at line ", 0) == 0) {
            line = l.substr(22, l.size() - 23);
        } else if (l.rfind("at position ", 0) == 0) {
            out += "line " + line + " position " + l.substr(12);
        } else if (l.rfind("Error in expression:", 0) == 0) {
            out += "expression";
        } else if (l.rfind(" position ", 0) == 0) {
            out += " position " + l.substr(10);
        } else if (l.rfind("In script ", 0) == 0 || l.rfind("Illegal", 0) == 0 ||
                   l.rfind("Script requires", 0) == 0) {
            out += l + " | ";
        }
    }
    return out;
}
}  // namespace scripttest
