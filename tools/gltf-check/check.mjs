// Checks .glb/.gltf files: the Khronos validator's report, then what
// glTF-Transform reads from each file (objects, triangles, materials, the
// scene's box in glTF's own Y-up axes).
//
//   node tools/gltf-check/check.mjs [--json] [--modules DIR] FILE...
//
// DIR is the node_modules that tools/gltf-check/install.sh filled (default
// build/gltf-check/node_modules). Exit status: 0 every file valid with no
// warning, 1 a file with an error or a warning or that glTF-Transform cannot
// read, 2 bad usage or missing modules.
import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const usage = 'usage: node tools/gltf-check/check.mjs [--json] [--modules DIR] FILE...';
const here = path.dirname(fileURLToPath(import.meta.url));
let modulesDir = path.resolve(here, '../../build/gltf-check/node_modules');
let json = false;
const files = [];
const args = process.argv.slice(2);
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--json') json = true;
  else if (args[i] === '--modules' && i + 1 < args.length) modulesDir = path.resolve(args[++i]);
  else if (args[i].startsWith('--')) fail(usage);
  else files.push(args[i]);
}
if (files.length === 0) fail(usage);
if (!existsSync(modulesDir)) {
  fail(`gltf-check: no ${modulesDir}; install the checkers with: bash tools/gltf-check/install.sh BUILD_DIR`);
}

function fail(message) {
  console.error(message);
  process.exit(2);
}

// The modules live in the build directory, not beside this script, so a bare
// import cannot find them: each package's ES module entry is looked up in its
// package.json. Not require.resolve(): that gives the CommonJS entry, which on
// Node 18 cannot load the ES-module-only packages under it.
async function load(name) {
  const dir = path.join(modulesDir, name);
  const pkg = JSON.parse(await readFile(path.join(dir, 'package.json'), 'utf8'));
  const pick = (e) => (typeof e === 'string' ? e : e ? pick(e['.']) ?? pick(e.import) ?? pick(e.default) : undefined);
  const entry = pick(pkg.exports) ?? pkg.module ?? pkg.main ?? 'index.js';
  return import(pathToFileURL(path.join(dir, entry)).href);
}
const validator = await load('gltf-validator');
const { NodeIO, Primitive, getBounds } = await load('@gltf-transform/core');
const { ALL_EXTENSIONS } = await load('@gltf-transform/extensions');
const io = new NodeIO().registerExtensions(ALL_EXTENSIONS);

const severities = ['error', 'warning', 'info', 'hint'];

async function validate(file) {
  const bytes = new Uint8Array(await readFile(file));
  const report = await validator.validateBytes(bytes, {
    uri: path.basename(file),
    writeTimestamp: false,
    maxIssues: 100,
    // Buffers and images a .gltf names are read from beside it, so that a
    // missing or broken one is reported.
    externalResourceFunction: async (uri) =>
      new Uint8Array(await readFile(path.resolve(path.dirname(file), decodeURIComponent(uri)))),
  });
  const issues = report.issues;
  return {
    errors: issues.numErrors,
    warnings: issues.numWarnings,
    infos: issues.numInfos,
    hints: issues.numHints,
    truncated: issues.truncated,
    messages: issues.messages.map((m) => ({
      severity: severities[m.severity] ?? String(m.severity),
      code: m.code,
      pointer: m.pointer ?? (m.offset !== undefined ? `@${m.offset}` : ''),
      message: m.message,
    })),
  };
}

function triangles(prim) {
  const indices = prim.getIndices();
  const position = prim.getAttribute('POSITION');
  const count = indices ? indices.getCount() : position ? position.getCount() : 0;
  switch (prim.getMode()) {
    case Primitive.Mode.TRIANGLES:
      return Math.floor(count / 3);
    case Primitive.Mode.TRIANGLE_STRIP:
    case Primitive.Mode.TRIANGLE_FAN:
      return Math.max(0, count - 2);
    default:
      return 0;
  }
}

// What a viewer of the file shows: the default scene's nodes, each node with a
// mesh an object, its triangles counted once per node that draws them.
async function summarize(file) {
  const doc = await io.read(file);
  const root = doc.getRoot();
  const scene = root.getDefaultScene() ?? root.listScenes()[0] ?? null;
  const meshNodes = [];
  if (scene) scene.traverse((node) => node.getMesh() && meshNodes.push(node));
  let tris = 0;
  let otherPrimitives = 0;
  let withoutMaterial = 0;
  const used = new Set();
  for (const node of meshNodes) {
    for (const prim of node.getMesh().listPrimitives()) {
      tris += triangles(prim);
      if (![Primitive.Mode.TRIANGLES, Primitive.Mode.TRIANGLE_STRIP, Primitive.Mode.TRIANGLE_FAN].includes(prim.getMode())) {
        otherPrimitives++;
      }
      const material = prim.getMaterial();
      if (material) used.add(material);
      else withoutMaterial++;
    }
  }
  let box = null;
  if (scene) {
    const { min, max } = getBounds(scene);
    if (min.every(Number.isFinite) && max.every(Number.isFinite)) box = { min, max };
  }
  return {
    scenes: root.listScenes().length,
    nodes: root.listNodes().length,
    objects: meshNodes.length,
    objectNames: meshNodes.map((n) => n.getName()),
    triangles: tris,
    otherPrimitives,
    materials: root.listMaterials().length,
    materialNames: root.listMaterials().map((m) => m.getName()),
    materialsUsed: used.size,
    primitivesWithoutMaterial: withoutMaterial,
    textures: root.listTextures().length,
    extensionsUsed: root.listExtensionsUsed().map((e) => e.extensionName),
    box,
  };
}

const results = [];
let status = 0;
for (const file of files) {
  const result = { file };
  try {
    result.validator = await validate(file);
    if (result.validator.errors > 0 || result.validator.warnings > 0) status = 1;
  } catch (e) {
    // The validator rejects only what it cannot tell as glTF or GLB.
    result.validator = null;
    result.validatorFailure = String(e);
    status = 1;
  }
  try {
    result.summary = await summarize(file);
  } catch (e) {
    result.summary = null;
    result.readFailure = String(e?.message ?? e);
    status = 1;
  }
  results.push(result);
}

if (json) {
  console.log(JSON.stringify(results, null, 1));
} else {
  for (const r of results) {
    console.log(`== ${r.file}`);
    const v = r.validator;
    if (v) {
      console.log(`validator: ${v.errors} errors, ${v.warnings} warnings, ${v.infos} infos, ${v.hints} hints` +
        (v.truncated ? ' (messages cut at 100)' : ''));
      for (const m of v.messages) console.log(`  ${m.severity} ${m.code} ${m.pointer}: ${m.message}`);
    } else {
      console.log(`validator: cannot validate: ${r.validatorFailure}`);
    }
    if (r.summary) console.log(`summary: ${JSON.stringify(r.summary)}`);
    else console.log(`glTF-Transform cannot read it: ${r.readFailure}`);
  }
}
// Not process.exit(): it would cut a long report still on its way down a pipe.
process.exitCode = status;
