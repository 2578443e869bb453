// Load benchmarks: the whole aseObject construction, each of its phases, and
// the flat one-pass parse of the same file, the yardstick the load is compared
// with in the same run; the read-and-split of the file, the floor of any
// reader; the scene reader and the mesh builder on one thread and on two, and
// both readers token by token (their lists not read as lines), as they read
// before they used both cores.
//
//     bench_load [benchmark flags] MODEL.ase...
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "aseObject.h"
#include "aseScene.h"
#include "flat_parse.h"
#include "parallel.h"
#include "quiet_cout.h"
#include "read_split.h"
#include "sceneMesh.h"

namespace {

// The constructor always loads, so the phases are run on an object built
// from an empty file and then pointed at the model.
std::string empty_file;

class PhasedLoad : public aseObject {
public:
    PhasedLoad(const std::string& path, long long size) : aseObject(empty_file.c_str()) {
        file.close();
        file.clear();
        file.open(path);
        file_bytes = size;
    }
};

struct Phase {
    const char* name;
    void (*run)(PhasedLoad&);
};

// The constructor's steps, in its order.
const Phase kPhases[] = {
    {"fgetNumObjects", [](PhasedLoad& m) { m.fgetNumObjects(); }},
    {"fgetNumMaterials", [](PhasedLoad& m) { m.fgetNumMaterials(); }},
    {"readMaterial", [](PhasedLoad& m) { m.readMaterial(1); }},
    {"readObject", [](PhasedLoad& m) { m.readObject(1); }},
    {"compute_face_normals", [](PhasedLoad& m) { m.compute_face_normals(); }},
    {"compute_vertex_normals", [](PhasedLoad& m) { m.compute_vertex_normals(); }},
};
const int kPhaseCount = static_cast<int>(sizeof kPhases / sizeof kPhases[0]);

// One object carried from phase to phase, so that a run of all phases costs
// one load. A phase run on its own (a filter, repetitions) first replays the
// phases before it, untimed, on a fresh object.
struct Pipeline {
    std::unique_ptr<PhasedLoad> model;
    std::string path;
    int done = 0;
} pipeline;

long long file_size(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<long long>(size);
}

void BM_FlatParse(benchmark::State& state, const std::string& path) {
    size_t numbers = 0;
    for (auto _ : state) {
        FlatMesh mesh = flat_parse(path);
        numbers = mesh.positions.size() + mesh.faces.size() + mesh.tex.size() + mesh.tfaces.size();
        benchmark::DoNotOptimize(numbers);
    }
    state.SetBytesProcessed(state.iterations() * file_size(path));
    state.counters["numbers"] = static_cast<double>(numbers);
}

void BM_ReadSplit(benchmark::State& state, const std::string& path) {
    long long tokens = 0;
    for (auto _ : state) {
        tokens = read_and_split(path).tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(state.iterations() * file_size(path));
    state.counters["tokens"] = static_cast<double>(tokens);
}

// How the readers and the builder run: on one thread or two, their lists as
// plain lines or token by token.
struct Setting {
    const char* name;
    unsigned threads;
    bool lines;
};
const Setting kSettings[] = {{"tokens", 1, false}, {"1thread", 1, true}, {"2threads", 2, true}};

class WithSetting {
public:
    explicit WithSetting(const Setting& s) {
        set_parse_threads(s.threads);
        set_line_parsing(s.lines);
    }
    ~WithSetting() {
        set_parse_threads(0);
        set_line_parsing(true);
    }
};

void BM_ReadScene(benchmark::State& state, const std::string& path, Setting setting) {
    WithSetting with(setting);
    for (auto _ : state) {
        Scene scene = read_scene(path.c_str());
        benchmark::DoNotOptimize(scene.objects.data());
        // Freeing the scene is not part of the read.
        state.PauseTiming();
        scene = Scene();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * file_size(path));
}

void BM_BuildMesh(benchmark::State& state, const std::string& path, Setting setting) {
    const Scene scene = read_scene(path.c_str());
    WithSetting with(setting);
    size_t faces = 0;
    for (const SceneObject& o : scene.objects) faces += o.faces.size();
    for (auto _ : state) {
        SceneMesh mesh = build_scene_mesh(scene);
        benchmark::DoNotOptimize(mesh.positions.data());
        state.PauseTiming();
        mesh = SceneMesh();
        state.ResumeTiming();
    }
    state.counters["faces_per_second"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Load(benchmark::State& state, const std::string& path, Setting setting) {
    WithSetting with(setting);
    QuietCout quiet;
    for (auto _ : state) {
        auto model = std::make_unique<aseObject>(path.c_str());
        benchmark::DoNotOptimize(model.get());
        // Freeing the tables is not part of the load.
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * file_size(path));
}

void BM_Phase(benchmark::State& state, const std::string& path, int phase) {
    QuietCout quiet;
    const long long size = file_size(path);
    for (auto _ : state) {
        state.PauseTiming();
        if (!pipeline.model || pipeline.path != path || pipeline.done > phase) {
            pipeline.model.reset();
            pipeline.model = std::make_unique<PhasedLoad>(path, size);
            pipeline.path = path;
            pipeline.done = 0;
        }
        while (pipeline.done < phase) kPhases[pipeline.done++].run(*pipeline.model);
        state.ResumeTiming();

        kPhases[phase].run(*pipeline.model);

        state.PauseTiming();
        pipeline.done = phase + 1;
        if (pipeline.done == kPhaseCount) pipeline.model.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// One keyword count over the whole file: the unit the scans are made of.
void BM_CountKeyword(benchmark::State& state, const std::string& path) {
    QuietCout quiet;
    PhasedLoad model(path, file_size(path));
    for (auto _ : state) benchmark::DoNotOptimize(model.rechercher_nb_occurences("*MESH_TFACE"));
    state.SetBytesProcessed(state.iterations() * file_size(path));
}

void BM_MoveToObject(benchmark::State& state, const std::string& path) {
    QuietCout quiet;
    PhasedLoad model(path, file_size(path));
    for (auto _ : state) model.moveToObject(1);
}

std::string stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::cerr << "usage: bench_load [benchmark flags] MODEL.ase...\n";
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        if (file_size(argv[i]) == 0) {
            std::cerr << "bench_load: cannot read " << argv[i] << "\n";
            return 2;
        }
    }

    empty_file = (std::filesystem::temp_directory_path() / ("bench_load-empty-" + std::to_string(getpid()) + ".ase")).string();
    std::ofstream(empty_file).close();

    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        const std::string name = stem(path);
        // Heavy rows run a fixed count: today's reader takes seconds per load.
        benchmark::RegisterBenchmark(("flat_parse/" + name).c_str(), BM_FlatParse, path)
            ->Unit(benchmark::kMillisecond)->MinTime(1.0);
        benchmark::RegisterBenchmark(("read_split/" + name).c_str(), BM_ReadSplit, path)
            ->Unit(benchmark::kMillisecond)->MinTime(1.0);
        // The programs' setting is the last: two threads, lines.
        benchmark::RegisterBenchmark(("load/" + name).c_str(), BM_Load, path, kSettings[2])
            ->Unit(benchmark::kMillisecond)->MinTime(1.0);
        for (const Setting& setting : kSettings) {
            if (setting.threads < 2)
                benchmark::RegisterBenchmark(("load_" + std::string(setting.name) + "/" + name).c_str(), BM_Load, path,
                                             setting)
                    ->Unit(benchmark::kMillisecond)->MinTime(1.0);
            // The least of five: on a shared machine the second core is free
            // only at times, and the least shows what the code does when it is.
            auto least = [](benchmark::internal::Benchmark* b) {
                b->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true)
                    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
            };
            least(benchmark::RegisterBenchmark(("read_scene_" + std::string(setting.name) + "/" + name).c_str(),
                                               BM_ReadScene, path, setting));
            if (setting.lines)
                least(benchmark::RegisterBenchmark(("build_mesh_" + std::string(setting.name) + "/" + name).c_str(),
                                                   BM_BuildMesh, path, setting));
        }
        for (int p = 0; p < kPhaseCount; ++p)
            benchmark::RegisterBenchmark(("phase/" + std::to_string(p + 1) + "_" + kPhases[p].name + "/" + name).c_str(),
                                         BM_Phase, path, p)
                ->Unit(benchmark::kMillisecond)->Iterations(1);
        benchmark::RegisterBenchmark(("rechercher_nb_occurences/" + name).c_str(), BM_CountKeyword, path)
            ->Unit(benchmark::kMillisecond)->Iterations(1);
        benchmark::RegisterBenchmark(("moveToObject/" + name).c_str(), BM_MoveToObject, path)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(empty_file.c_str());
    return 0;
}
