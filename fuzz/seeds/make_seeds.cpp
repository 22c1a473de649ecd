// make_fuzz_seeds: writes the seed corpora of the container, sections, packages and
// ds_read fuzz targets with the writers the packer and the runner use, so every seed
// is a valid input its reader accepts. Same sources, same bytes.
//
//   make_fuzz_seeds REPO     (writes REPO/fuzz/corpus/<target>/, projects read from REPO)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Pack_Project.h"
#include "Pack_Write.h"
#include "core/Support_Stream.h"
#include "data/DataNew_Main.h"
#include "data/Extension_Class.h"
#include "data/Runner_Container.h"
#include "library/Support_Data_Structures.h"

namespace fs = std::filesystem;

namespace {

fs::path g_corpus;

void Save(const std::string& target, const std::string& name, const CStream& bytes) {
    fs::create_directories(g_corpus / target);
    if (!bytes.SaveToFile((g_corpus / target / name).string())) {
        std::fprintf(stderr, "make_fuzz_seeds: cannot write %s/%s\n", target.c_str(), name.c_str());
        std::exit(1);
    }
}

// Every seed must reach the outcome its reader is expected to give: a seed the reader
// refuses at its first check would start the fuzzer nowhere.
void Check(bool ok, const std::string& target, const std::string& name) {
    if (ok) return;
    std::fprintf(stderr, "make_fuzz_seeds: %s/%s is not read as expected\n", target.c_str(), name.c_str());
    std::exit(1);
}

bool ReadsSections(const CStream& bytes) {
    CStream s = bytes;
    s.Seek(0);
    RGameData game;
    return LoadSections(s, game) && s.Position() == s.Size();
}

// Opens the container as start-up does; when it opens, reads the settings, the support
// library and the sections too.
void SaveContainer(const std::string& name, const CStream& bytes, EContainerResult expected) {
    CStream file = bytes;
    RContainerHeader header;
    bool ok = OpenContainer(file, header) == expected;
    if (ok && expected == EContainerResult::Ok) {
        RGameSettings settings;
        std::string library;
        CStream libraryBytes;
        ok = LoadSettings(file, settings);
        ReadSupportLibrary(file, library, libraryBytes);
        ok = ok && ReadsSections(*file.ReadStreamE());
    }
    Check(ok, "container", name);
    Save("container", name, bytes);
}

CStream Prefixed(const std::vector<uint8_t>& prefix, const CStream& body) {
    CStream s(prefix);
    s.Seek(s.Size());
    s.WriteBytes(body.Data(), body.Size());
    return s;
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// The projects whose game data seeds the container and sections targets: few resource
// kinds to many (paths and scripts, time lines, backgrounds and tiles, included files).
const char* const kProjects[][2] = {
    {"examples/hello", "hello"},
    {"tests/games/paths", "paths"},
    {"tests/games/world_order", "timelines"},
    {"tests/games/tiles", "tiles"},
    {"tests/games/start_keys", "included"},
};

bool ReadGame(const fs::path& repo, const char* dir, RGameData& game) {
    RProjectExtras extras;
    std::vector<RPackProblem> problems;
    if (ReadProject((repo / dir).string(), game, extras, problems)) return true;
    for (const auto& p : problems) std::fprintf(stderr, "%s: %s\n", dir, FormatProblem(p).c_str());
    return false;
}

// The container as the packer writes it, then variants that reach the other header
// paths: data after an ELF or PE image or after plain bytes (the marker search), the
// debug flag with a support library, a wrong version word and a damaged body.
bool ContainerSeeds(const fs::path& repo) {
    uint64_t rng = 1;
    CStream hello;
    std::vector<RPackProblem> problems;
    if (!PackProject((repo / "examples/hello").string(), hello, rng, problems)) return false;
    SaveContainer("hello.zgd", hello, EContainerResult::Ok);

    RContainerContent minimal;  // one empty room, the least a game holds
    RGameData empty;
    empty.rooms.Append(std::make_unique<CRoom>(), "room_first");
    empty.roomOrder = {0};
    empty.settings.SaveToStream(minimal.settings);
    SaveSections(minimal.sections, empty, rng);
    CStream plain;
    WriteContainer(plain, minimal, rng);
    SaveContainer("minimal.zgd", plain, EContainerResult::Ok);

    minimal.debug = true;
    minimal.supportLibraryName = "support.dll";
    minimal.supportLibrary = CStream(std::vector<uint8_t>{'M', 'Z', 0x90, 0, 3, 0, 0, 0});
    CStream debug;
    WriteContainer(debug, minimal, rng);
    SaveContainer("debug_support_library.zgd", debug, EContainerResult::Ok);

    const std::string text = "a runner image the marker search steps over\n";
    SaveContainer("after_bytes.zgd", Prefixed({text.begin(), text.end()}, plain), EContainerResult::Ok);

    // A 64-bit ELF header with one program header whose file bytes end at 128.
    std::vector<uint8_t> elf(128, 0);
    elf[0] = 0x7F, elf[1] = 'E', elf[2] = 'L', elf[3] = 'F', elf[4] = 2, elf[5] = 1, elf[6] = 1;
    Put32(elf, 0x20, 64);           // program headers at 64
    elf[0x36] = 56, elf[0x38] = 1;  // one of 56 bytes
    elf[64] = 1;                    // PT_LOAD, file offset 0
    Put32(elf, 64 + 32, 128);       // file size 128
    const CStream elfFile = Prefixed(elf, plain);
    Check(ImageEnd(elfFile) == elf.size(), "container", "after_elf.zgd");  // the image is skipped whole
    SaveContainer("after_elf.zgd", elfFile, EContainerResult::Ok);

    // A PE image with one section whose raw data ends at 256.
    std::vector<uint8_t> pe(256, 0);
    pe[0] = 'M', pe[1] = 'Z';
    Put32(pe, 0x3C, 0x40);
    pe[0x40] = 'P', pe[0x41] = 'E';
    pe[0x46] = 1;                     // one section, no optional header
    Put32(pe, 0x40 + 24 + 16, 0x80);  // raw size
    Put32(pe, 0x40 + 24 + 20, 0x80);  // raw data at 0x80
    const CStream peFile = Prefixed(pe, plain);
    Check(ImageEnd(peFile) == pe.size(), "container", "after_pe.zgd");  // the image is skipped whole
    SaveContainer("after_pe.zgd", peFile, EContainerResult::Ok);

    CStream version = plain;  // the masked version word sits outside the body check
    version.Data()[16] ^= 1;
    SaveContainer("wrong_version.zgd", version, EContainerResult::WrongVersion);

    CStream damaged = plain;
    damaged.Data()[damaged.Size() - 1] ^= 0x5A;
    SaveContainer("damaged.zgd", damaged, EContainerResult::Damaged);
    return true;
}

// The decoded section block of each project, and its settings ('S' and the record).
bool SectionSeeds(const fs::path& repo) {
    for (const auto& [dir, name] : kProjects) {
        RGameData game;
        if (!ReadGame(repo, dir, game)) return false;
        uint64_t rng = 1;
        CStream sections;
        SaveSections(sections, game, rng);
        Check(ReadsSections(sections), "sections", name);
        Save("sections", name, sections);
        if (std::string(name) == "hello") {
            CStream settings(std::vector<uint8_t>{'S'});
            settings.Seek(1);
            SaveSettings(settings, game.settings);
            RGameSettings read;
            settings.Seek(1);
            Check(LoadSettings(settings, read) && settings.Position() == settings.Size(), "sections",
                  "settings_hello");
            Save("sections", "settings_hello", settings);
        }
    }
    return true;
}

void SavePackage(const std::string& name, const CExtensionPackage& package, int32_t seed) {
    CStream s;
    package.SaveToExeStream(s, seed);
    CStream read = s;
    read.Seek(0);
    CExtensionPackage back;
    Check(back.LoadFromExeStream(read) && read.Position() == read.Size() &&
              back.s_includes.size() == package.s_includes.size(),
          "packages", name);
    Save("packages", name, s);
}

CExtensionFunction Function(const char* name, const char* extname, int32_t id, int32_t args,
                            int32_t kind = 12) {
    CExtensionFunction f;
    f.s_name = name;
    f.s_extname = extname;
    f.s_kind = kind;
    f.s_id = id;
    f.s_argcount = args;
    return f;
}

// Package records: a library with its functions and a constant beside a script file;
// a data file in a subfolder beside a file without contents; a package without files.
void PackageSeeds() {
    CExtensionPackage library;
    library.s_name = "zt_package";
    library.s_folder = "zt_package";
    CExtensionFile& lib = library.s_includes.emplace_back();
    lib.s_filename = "zt.dll";
    lib.s_kind = 1;
    lib.s_init = "zt_init";
    lib.s_final = "zt_final";
    lib.s_contents = {0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    lib.s_functions = {Function("zt_init", "zt_init", 0, 0), Function("ext_add", "zt_add", 1, 2),
                       Function("ext_weigh16", "zt_weigh16", 2, 16, 11)};
    lib.s_functions[1].s_argtype[1] = 1;
    lib.s_functions[1].s_returntype = 1;
    lib.s_constants.push_back({"ZT_ANSWER", "6 * 7"});
    CExtensionFile& scripts = library.s_includes.emplace_back();
    scripts.s_filename = "zt_scripts.gml";
    scripts.s_kind = 2;
    const std::string code =
        "#define double\r\nreturn argument0 * 2;\r\n#define join\r\nreturn string(argument0) + "
        "string(argument1);\r\n";
    scripts.s_contents.assign(code.begin(), code.end());
    scripts.s_functions = {Function("scr_double", "double", 3, 1), Function("scr_join", "join", 4, -1)};
    SavePackage("library_and_scripts", library, 12345);

    CExtensionPackage files;
    files.s_name = "files";
    files.s_folder = "files";
    CExtensionFile& data = files.s_includes.emplace_back();
    data.s_filename = "data/levels.txt";
    data.s_kind = 4;
    const std::string levels = "level 1\nlevel 2\n";
    data.s_contents.assign(levels.begin(), levels.end());
    CExtensionFile& none = files.s_includes.emplace_back();
    none.s_filename = "readme";
    none.s_kind = 3;
    SavePackage("data_and_empty_files", files, 777);

    CExtensionPackage bare;
    bare.s_name = "bare";
    SavePackage("no_files", bare, 1);
}

// One structure per kind with reals and texts, as written text (byte 0 = kind) and as
// the bytes the target turns into that text (byte 0 = kind + 8).
template <class T>
void SaveStructure(const std::string& name, uint8_t kind, const T& structure) {
    const std::string written = structure.WriteToString();
    T back;
    Check(back.ReadFromString(written) && back.WriteToString() == written, "ds_read", name);
    CStream text(std::vector<uint8_t>{kind});
    text.Seek(1);
    text.WriteBytes(written.data(), written.size());
    Save("ds_read", name + "_text", text);
    CStream bytes;
    bytes.ConvertFromString(written);
    Save("ds_read", name + "_hex", Prefixed({uint8_t(kind | 8)}, bytes));
}

void StructureSeeds() {
    const RValue values[] = {RValue(3.0), RValue(std::string("apple")), RValue(-1.5), RValue(std::string("")),
                             RValue(1e9)};
    CDS_Stack stack;
    CDS_Queue queue;
    CDS_List list;
    CDS_Map map;
    CDS_Priority priority;
    for (const RValue& v : values) {
        stack.Push(v);
        queue.Enqueue(v);
        list.Add(v);
        priority.Add(v, RValue(double(priority.Size())));
    }
    map.Add(RValue(std::string("name")), RValue(std::string("zandor")));
    map.Add(RValue(2.0), RValue(4.0));
    map.Add(RValue(std::string("lives")), RValue(3.0));
    CDS_Grid grid;
    grid.Create(3, 2);
    grid.Cell_Operation(EGridOp::Set, 0, 0, RValue(7.0));
    grid.Cell_Operation(EGridOp::Set, 2, 1, RValue(std::string("corner")));
    SaveStructure("stack", 0, stack);
    SaveStructure("queue", 1, queue);
    SaveStructure("list", 2, list);
    SaveStructure("map", 3, map);
    SaveStructure("priority", 4, priority);
    SaveStructure("grid", 5, grid);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds REPO\n");
        return 2;
    }
    const fs::path repo = argv[1];
    g_corpus = repo / "fuzz" / "corpus";
    if (!ContainerSeeds(repo) || !SectionSeeds(repo)) return 1;
    PackageSeeds();
    StructureSeeds();
    return 0;
}
