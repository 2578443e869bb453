// Load benchmarks: the whole aseObject construction, each of its phases, and
// the flat one-pass parse of the same file, the yardstick the load is compared
// with in the same run.
//
//     bench_load [benchmark flags] MODEL.ase...
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "aseObject.h"
#include "flat_parse.h"
#include "quiet_cout.h"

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

void BM_Load(benchmark::State& state, const std::string& path) {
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
        benchmark::RegisterBenchmark(("load/" + name).c_str(), BM_Load, path)
            ->Unit(benchmark::kMillisecond)->MinTime(1.0);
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
