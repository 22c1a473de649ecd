// Function_File_Bind: the file, INI, registry, directory and program built-ins.
//
// The routines live in src/world/Function_*; they report misuse themselves
// (through FileError, pointed here at the non-fatal run-time error), so each
// row only converts. Rows are in registration order.
#include "bind/Function_File_Bind.h"

#include "bind/Function_Bind.h"
#include "core/Function_Report.h"
#include "library/Function_Directory.h"
#include "library/Function_File.h"
#include "library/Function_Filename.h"
#include "library/Function_Include.h"
#include "library/Function_Ini.h"
#include "library/Function_Program.h"
#include "library/Function_Registry.h"
#include "script/Code_Error.h"

namespace {
// disk_free and disk_size take an optional drive.
template <int64_t (*F)(std::string_view)>
void F_Disk(RValue& result, CInstance*, CInstance*, int argc, const RValue* args) {
    // With no argument F gets an empty view; with one it gets the first argument's text, so
    // disk_free("C") calls DiskFree("C"), and any arguments past the first are ignored. The
    // int64_t result becomes a double, which holds byte counts exactly up to 2^53, about 9
    // petabytes.
    result.SetReal(static_cast<double>(F(argc > 0 ? std::string_view(args[0].Text()) : std::string_view())));
}
}  // namespace

// The error routine is set before any row is added, so any file built-in a script calls already
// reports through RuntimeError.
void RegisterFileFunctions() {
    // The lambda passes false as the abort flag, the same value the message setters use for their
    // non-fatal errors, so a failing file, INI or registry routine reports its message without the
    // script choosing severity.
    SetFileErrorRoutine([](const std::string& message) { RuntimeError(message, false); });
    // Bind and BindNoResult only convert between script values and the routine's parameters; the
    // checks stay in the routines. The counts show two families: file_text_close,
    // file_text_read_string and file_text_write_string take one argument more than file_close,
    // file_read_string and file_write_string, while the open rows take one in both. disk_free and
    // disk_size use ARGS_ANY, so their count is not fixed and F_Disk reads argc itself.
    AddFunctions({
        {"file_bin_open", Bind<FileBinOpen>, 2},
        {"file_bin_rewrite", Bind<FileBinRewrite>, 1},
        {"file_bin_close", Bind<FileBinClose>, 1},
        {"file_bin_size", Bind<FileBinSize>, 1},
        {"file_bin_position", Bind<FileBinPosition>, 1},
        {"file_bin_seek", Bind<FileBinSeek>, 2},
        {"file_bin_read_byte", Bind<FileBinReadByte>, 1},
        {"file_bin_write_byte", Bind<FileBinWriteByte>, 2},
        {"file_text_open_read", Bind<FileTextOpenRead>, 1},
        {"file_text_open_write", Bind<FileTextOpenWrite>, 1},
        {"file_text_open_append", Bind<FileTextOpenAppend>, 1},
        {"file_text_close", Bind<FileTextClose>, 1},
        {"file_text_read_string", Bind<FileTextReadString>, 1},
        {"file_text_read_real", Bind<FileTextReadReal>, 1},
        {"file_text_readln", Bind<FileTextReadln>, 1},
        {"file_text_eof", Bind<FileTextEof>, 1},
        {"file_text_eoln", Bind<FileTextEoln>, 1},
        {"file_text_write_string", Bind<FileTextWriteString>, 2},
        {"file_text_write_real", Bind<FileTextWriteReal>, 2},
        {"file_text_writeln", Bind<FileTextWriteln>, 1},
        {"file_open_read", Bind<FileOpenRead>, 1},
        {"file_open_write", Bind<FileOpenWrite>, 1},
        {"file_open_append", Bind<FileOpenAppend>, 1},
        {"file_close", Bind<FileClose>, 0},
        {"file_read_string", Bind<FileReadString>, 0},
        {"file_read_real", Bind<FileReadReal>, 0},
        {"file_readln", Bind<FileReadln>, 0},
        {"file_eof", Bind<FileEof>, 0},
        {"file_eoln", Bind<FileEoln>, 0},
        {"file_write_string", Bind<FileWriteString>, 1},
        {"file_write_real", Bind<FileWriteReal>, 1},
        {"file_writeln", Bind<FileWriteln>, 0},
        {"file_exists", Bind<FileExists>, 1},
        {"directory_exists", Bind<DirectoryExists>, 1},
        {"file_delete", BindNoResult<FileDelete>, 1},
        {"file_rename", BindNoResult<FileRename>, 2},
        {"file_copy", BindNoResult<FileCopy>, 2},
        {"directory_create", BindNoResult<DirectoryCreate>, 1},
        {"file_find_first", Bind<FileFindFirst>, 2},
        {"file_find_next", Bind<FileFindNext>, 0},
        {"file_find_close", Bind<FileFindClose>, 0},
        {"file_attributes", Bind<FileAttributes>, 2},
        {"filename_name", Bind<FilenameName>, 1},
        {"filename_path", Bind<FilenamePath>, 1},
        {"filename_dir", Bind<FilenameDir>, 1},
        {"filename_drive", Bind<FilenameDrive>, 1},
        {"filename_ext", Bind<FilenameExt>, 1},
        {"filename_change_ext", Bind<FilenameChangeExt>, 2},
        {"export_include_file", BindNoResult<ExportIncludeFile>, 1},
        {"export_include_file_location", BindNoResult<ExportIncludeFileLocation>, 2},
        {"discard_include_file", Bind<DiscardIncludeFile>, 1},
        {"execute_program", Bind<ExecuteProgram>, 3},
        {"execute_shell", Bind<ExecuteShell>, 2},
        {"parameter_count", Bind<ParameterCount>, 0},
        {"parameter_string", Bind<ParameterString>, 1},
        {"environment_get_variable", Bind<EnvironmentGetVariable>, 1},
        {"registry_write_string", Bind<RegistryWriteString>, 2},
        {"registry_write_real", Bind<RegistryWriteReal>, 2},
        {"registry_read_string", Bind<RegistryReadString>, 1},
        {"registry_read_real", Bind<RegistryReadReal>, 1},
        {"registry_exists", Bind<RegistryExists>, 1},
        {"registry_write_string_ext", Bind<RegistryWriteStringExt>, 3},
        {"registry_write_real_ext", Bind<RegistryWriteRealExt>, 3},
        {"registry_read_string_ext", Bind<RegistryReadStringExt>, 2},
        {"registry_read_real_ext", Bind<RegistryReadRealExt>, 2},
        {"registry_exists_ext", Bind<RegistryExistsExt>, 2},
        {"registry_set_root", Bind<RegistrySetRoot>, 1},
        {"ini_open", Bind<IniOpen>, 1},
        {"ini_close", Bind<IniClose>, 0},
        {"ini_read_string", Bind<IniReadString>, 3},
        {"ini_read_real", Bind<IniReadReal>, 3},
        {"ini_write_string", Bind<IniWriteString>, 3},
        {"ini_write_real", Bind<IniWriteReal>, 3},
        {"ini_key_exists", Bind<IniKeyExists>, 2},
        {"ini_section_exists", Bind<IniSectionExists>, 1},
        {"ini_key_delete", Bind<IniKeyDelete>, 2},
        {"ini_section_delete", Bind<IniSectionDelete>, 1},
        {"disk_free", F_Disk<DiskFree>, ARGS_ANY},
        {"disk_size", F_Disk<DiskSize>, ARGS_ANY},
    });
}
