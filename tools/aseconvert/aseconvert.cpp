// aseconvert: ASE models to glTF 2.0, one file or many.
//
//   aseconvert [--textures DIR]... IN.ase OUT.glb|OUT.gltf
//   aseconvert [-r] [-j N] [--format glb|gltf] [--textures DIR]... -o DIR FILE|FOLDER...
//
// with --collision and --smoothing zero-is-group for either.
//
// Exit status: 0 written; 1 an input is a model with nothing to convert
// (skipped); 2 an input cannot be read or is not an ASE file, an output
// cannot be written, outputs clash, or bad usage. In a batch, the worst of
// its files.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "convert.h"
#include "paths.h"

namespace {

// The text that --help and -h print to standard output, with status 0; usage_error only points
// here.
const char kUsage[] =
    "usage: aseconvert [--textures DIR]... IN.ase OUT.glb|OUT.gltf\n"
    "       aseconvert [-r] [-j N] [--format glb|gltf] [--textures DIR]... -o DIR FILE|FOLDER...\n"
    "       (--collision, --smoothing and --normals go with either)\n"
    "       aseconvert --help | --version\n"
    "Converts ASE models to glTF 2.0: every object with its hierarchy and transform,\n"
    "its materials, texture coordinates, textures and vertex colours, the scene\n"
    "cameras and the animation over the scene's frame range.\n"
    "A .glb holds everything; a .gltf has its buffer (NAME.bin) and its images\n"
    "(NAME_1.png, ...) beside it.\n"
    "\n"
    "  -o DIR            convert each FILE, and the model files (.ase, .asc, .ask) of\n"
    "                    each FOLDER, into DIR (made if missing), their folders\n"
    "                    mirrored below it\n"
    "  -r                with -o: the FOLDERs' sub-folders too\n"
    "  -j N              with -o: N conversions at a time, 1 to 256 (default: the cores)\n"
    "  --format glb|gltf with -o: what to write (default: glb)\n"
    "  --textures DIR    look for the texture images under DIR first, as the viewer\n"
    "                    does; again for more roots (a game's base folder:\n"
    "                    \\\\base\\textures\\x is found as DIR/textures/x.tga)\n"
    "  --collision       write the collision hulls too (objects named UCX_, UBX_, USP_,\n"
    "                    UCP_, MCDCX_, MCDBX_, MCDSP_...), as nodes the scene does not\n"
    "                    list; by default they are left out\n"
    "  --smoothing zero-is-group\n"
    "                    faces in smoothing group 0 (or none) smooth together, as\n"
    "                    exporters that number groups from 0 mean it (default:\n"
    "                    zero-is-flat, each such face flat)\n"
    "  --normals file|groups\n"
    "                    the normals the file writes wherever it gives every corner\n"
    "                    one, or those of the smoothing groups (default: the written\n"
    "                    ones where they agree with their faces' winding, as the\n"
    "                    viewer draws them)\n"
    "  --                the arguments after it are files, even those starting with '-'\n"
    "\n"
    "Two inputs that would write one output, or an output that is an input, stop the\n"
    "batch before anything is written. With -o: a line per file, then a summary.\n"
    "Exit status: 0 written; 1 a model with nothing to convert (skipped); 2 an input\n"
    "that cannot be read or is not an ASE file, an output that cannot be written,\n"
    "outputs that clash, or bad usage; in a batch, the worst of them.\n";

// A bad command line: one line, and where to look.
int usage_error(const std::string& why) {
    std::cerr << "aseconvert: " << why << " (see --help)\n";
    return 2;
}

// Warnings go to standard error with the input in front; the error is printed as it stands, since
// convert_file's errors carry their own file names.
void report(const std::string& in, const Conversion& c) {
    for (const std::string& w : c.warnings) std::cerr << "aseconvert: " << in << ": warning: " << w << "\n";
    if (c.status != 0) std::cerr << "aseconvert: " << c.error << "\n";
}

// The choices the batch form shares across its files; main sets jobs to the core count before
// reading the options.
struct Batch {
    std::string dir;
    std::string format = "glb";
    std::vector<std::string> textures;  // the roots, in order
    ConvertChoices choices;
    unsigned jobs = 1;
};

// `unread`: the folders that cannot be read, each "FOLDER: why".
int batch(const Batch& b, const std::vector<std::string>& files, const std::vector<std::string>& unread) {
    namespace fs = std::filesystem;
    // One output per input under dir, their folders mirrored; any clash stops here, before a
    // single folder is made.
    const BatchPlan plan = plan_batch(b.dir, files, b.format);
    if (!plan.clash.empty()) {
        std::cerr << "aseconvert: " << plan.clash << "; nothing written\n";
        return 2;
    }
    // The output folder and every sub-folder the outputs need, before any
    // conversion; a sub-folder that cannot be made fails its files.
    std::error_code ec;
    // Success is judged by is_folder, so an existing folder passes; ec only supplies the reason
    // when it does not.
    fs::create_directories(b.dir, ec);
    if (!is_folder(b.dir)) {
        std::cerr << "aseconvert: cannot make the folder " << b.dir << ": "
                  << (ec ? ec.message() : std::string("not a folder")) << "\n";
        return 2;
    }
    // Per input: empty when its output folder exists, else the error its conversion reports
    // instead of running.
    std::vector<std::string> folder_failed(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string folder = folder_of(plan.outputs[i]);
        fs::create_directories(folder, ec);
        if (!is_folder(folder))
            folder_failed[i] = "cannot write " + plan.outputs[i] + ": cannot make the folder " + folder + ": " +
                               (ec ? ec.message() : std::string("not a folder"));
    }

    struct Done {
        Conversion c;
        double seconds = 0;
    };
    // Indexed by input, so the report below keeps the inputs' order whatever order the threads
    // finish in.
    std::vector<Done> done(files.size());
    // Each atomic post-increment hands one index to one thread, so every file is taken exactly
    // once.
    std::atomic<size_t> next{0};
    std::mutex out;
    size_t finished = 0;
    // The progress count is drawn only on a terminal, each update overwriting the last with a
    // carriage return.
    const bool terminal = isatty(STDERR_FILENO);
    // Threads are the jobs capped by the file count, at least one: -j 8 with 3 files gives 3; no
    // files (only unread folders) still gives 1, which finds nothing to do.
    const unsigned running = std::max(1u, std::min<unsigned>(b.jobs, files.size()));
    // The cores left to each conversion for its meshes.
    const unsigned inner = std::max(1u, std::thread::hardware_concurrency() / running);
    auto work = [&] {
        for (size_t i; (i = next++) < files.size();) {
            const auto start = std::chrono::steady_clock::now();
            Conversion c;
            if (folder_failed[i].empty()) {
                c = convert_file(files[i], plan.outputs[i], inner, b.textures, b.choices);
            } else {
                c.status = 2;
                c.error = folder_failed[i];
            }
            // The time is taken before the lock, so it counts the conversion and not the wait for
            // other threads.
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // The lock covers both the shared results and the progress line, so no two threads
            // write them at once.
            std::lock_guard<std::mutex> lock(out);
            done[i].c = std::move(c);
            done[i].seconds = s;
            ++finished;
            if (terminal) std::cerr << "\r" << finished << " of " << files.size() << " converted" << std::flush;
        }
    };
    std::vector<std::thread> threads;
    for (unsigned j = 0; j < running; ++j) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
    // Clears the progress line so the report starts on a clean line.
    if (terminal) std::cerr << "\r\033[K";

    // Statuses order 0 < 1 < 2, so std::max keeps the worst; an unread folder alone already makes
    // it 2.
    int worst = unread.empty() ? 0 : 2, written = 0, skipped = 0;
    long long faces = 0;
    double seconds = 0;
    std::vector<std::string> failures;
    for (const std::string& u : unread) {
        std::cerr << "aseconvert: cannot read the folder " << u << "\n";
        failures.push_back("cannot read the folder " + u);
    }
    for (size_t i = 0; i < files.size(); ++i) {
        const Conversion& c = done[i].c;
        report(files[i], c);
        char line[64];
        std::snprintf(line, sizeof line, "%.3f s", done[i].seconds);
        // Each file's line goes to standard output, apart from report's diagnostics on standard
        // error.
        std::cout << files[i] << ": status " << c.status << ", " << c.objects << (c.objects == 1 ? " object, " : " objects, ")
                  << c.faces << (c.faces == 1 ? " face, " : " faces, ") << line;
        if (c.status == 0) std::cout << ", " << plan.outputs[i];
        std::cout << "\n";
        worst = std::max(worst, c.status);
        written += c.status == 0;
        skipped += c.status == 1;
        // Each failure names its input, whatever its reason names.
        if (c.status == 2)
            failures.push_back(c.error.compare(0, files[i].size() + 1, files[i] + ":") == 0 ? c.error
                                                                                            : files[i] + ": " + c.error);
        faces += c.faces;
        seconds += done[i].seconds;
    }
    char total[64];
    std::snprintf(total, sizeof total, "%.3f s", seconds);
    // Unread folders count as failed inputs and as inputs in the total.
    std::cout << written << " written, " << skipped << " skipped, " << failures.size() << " failed of "
              << files.size() + unread.size() << (files.size() + unread.size() == 1 ? " input" : " inputs") << " to "
              << b.dir << ", status " << worst << ": " << faces << " faces, " << total << " of conversion on "
              << running << (running == 1 ? " thread\n" : " threads\n");
    for (const std::string& f : failures) std::cout << "failed: " << f << "\n";
    return worst;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    Batch b;
    b.jobs = std::max(1u, std::thread::hardware_concurrency());
    bool many = false, recursive = false, format_given = false, options_done = false;
    std::vector<std::string> named;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A word is a file when it follows "--", is a lone "-" or does not start with '-'; an
        // empty word also lands here, its size being under 2.
        if (options_done || arg.size() < 2 || arg[0] != '-') {
            if (arg.empty()) return usage_error("an empty file name");
            named.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        // --name=value and --name value both work.
        std::string name = arg, value;
        bool has_value = false;
        const size_t eq = arg.find('=');
        if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            has_value = true;
        }
        // Without "=value", the next argument is taken whatever it looks like, moving i past it:
        // "-o -r" makes "-r" the output folder.
        auto take_value = [&] {
            if (has_value) return true;
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };
        // Help and version end the run at once; the arguments after them are never checked.
        if (name == "--help" || name == "-h" || name == "--version") {
            if (has_value) return usage_error(name + " takes no value");
            std::cout << (name == "--version" ? "aseconvert " ASEVIEWER_VERSION "\n" : kUsage);
            return 0;
        } else if (name == "-o") {
            // many also marks -o as seen, so a second -o is refused.
            if (many) return usage_error("-o given twice");
            if (!take_value() || value.empty()) return usage_error("-o needs a folder");
            b.dir = value;
            many = true;
        } else if (name == "-r") {
            recursive = true;
        } else if (name == "-j") {
            if (!take_value()) return usage_error("-j needs a number of jobs from 1 to 256");
            char* end = nullptr;
            // An empty value leaves end at a '\0' just as a number would, hence the separate empty
            // test; "4x" stops end at 'x'.
            const long n = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || n < 1 || n > 256)
                return usage_error("-j: not a number of jobs from 1 to 256: " + value);
            b.jobs = static_cast<unsigned>(n);
        } else if (name == "--format") {
            if (!take_value()) return usage_error("--format needs glb or gltf");
            if (value != "glb" && value != "gltf") return usage_error("--format: not glb or gltf: " + value);
            b.format = value;
            format_given = true;
        } else if (name == "--textures") {
            if (!take_value() || value.empty()) return usage_error("--textures needs a folder");
            // Each root is checked when parsed and kept in the order given, the order the textures
            // are searched in.
            if (!is_folder(value)) return usage_error("--textures: not a folder: " + value);
            b.textures.push_back(value);
        } else if (name == "--collision") {
            if (has_value) return usage_error(name + " takes no value");
            b.choices.collision = true;
        } else if (name == "--smoothing") {
            if (!take_value()) return usage_error("--smoothing needs zero-is-group or zero-is-flat");
            if (value != "zero-is-group" && value != "zero-is-flat")
                return usage_error("--smoothing: not zero-is-group or zero-is-flat: " + value);
            // zero-is-flat sets false explicitly, so the last --smoothing given wins.
            b.choices.zero_is_group = value == "zero-is-group";
        } else if (name == "--normals") {
            if (!take_value()) return usage_error("--normals needs file or groups");
            if (value != "file" && value != "groups") return usage_error("--normals: not file or groups: " + value);
            b.choices.normals = value == "file" ? MeshChoices::Normals::file : MeshChoices::Normals::groups;
        } else {
            return usage_error("unknown option " + name);
        }
    }

    // Without -o, the one-file form: exactly an input and an output, the output's kind taken from
    // its extension.
    if (!many) {
        if (recursive) return usage_error("-r goes with -o DIR");
        if (format_given) return usage_error("--format goes with -o DIR; one file's kind is OUT's extension");
        if (named.size() != 2) return usage_error("give IN.ase OUT.glb|OUT.gltf, or -o DIR and the inputs");
        // Catches an output naming the input itself, or a .gltf whose buffer or images would land
        // on it.
        const std::string clash = find_clash({named[0]}, {named[1]});
        if (!clash.empty()) {
            std::cerr << "aseconvert: " << clash << "; nothing written\n";
            return 2;
        }
        // Threads 0 leaves convert_file to choose its own count.
        const Conversion c = convert_file(named[0], named[1], 0, b.textures, b.choices);
        report(named[0], c);
        // The exit status is the conversion's own: 0, 1 or 2.
        return c.status;
    }
    if (named.empty()) return usage_error("-o needs at least one FILE or FOLDER");
    // Folders give their model files; a file is taken whatever its name.
    std::vector<std::string> files;
    std::vector<std::string> unread;
    for (const std::string& n : named) {
        // Anything that is not a folder, a missing path included, is taken as a file; convert_file
        // then reports it if it cannot be opened.
        if (!is_folder(n)) {
            files.push_back(n);
            continue;
        }
        std::vector<std::string> found;
        std::string why;
        // folder_models adds the sub-folders it cannot read to unread itself; a folder that fails
        // as a whole is added here with its reason.
        if (!folder_models(n, found, why, recursive, &unread)) {
            unread.push_back(n + ": " + why);
            continue;
        }
        // A folder without model files is only a warning; the others still convert.
        if (found.empty()) std::cerr << "aseconvert: " << n << ": warning: " << kFolderWithoutModels << "\n";
        files.insert(files.end(), found.begin(), found.end());
    }
    // Status 1 only when nothing was found and nothing failed; with unread folders and no files
    // the batch still runs and returns 2.
    if (files.empty() && unread.empty()) {
        std::cerr << "aseconvert: nothing to convert: no model file (.ase, .asc or .ask) in the folders given\n";
        return 1;
    }
    return batch(b, files, unread);
}
