// A FAT12 floppy image read as DOS reads it: its files (by path, "DIR/NAME.EXT") and its free
// space, so that the page can show the floppy in A: as the last run left it.
//
// Only what a formatted floppy holds is read: the boot sector's geometry, the first FAT, the root
// directory and the subdirectories below it. Deleted entries, the volume label and long-name
// entries are skipped, as DIR skips them.

const kDeleted = 0xe5;
const kVolumeLabel = 0x08;
const kDirectory = 0x10;
const kLongName = 0x0f;

function geometry(image) {
  const view = new DataView(image.buffer, image.byteOffset, image.byteLength);
  const g = {
    sector: view.getUint16(11, true),
    perCluster: image[13],
    reserved: view.getUint16(14, true),
    fats: image[16],
    rootEntries: view.getUint16(17, true),
    sectors: view.getUint16(19, true) || view.getUint32(32, true),
    perFat: view.getUint16(22, true),
  };
  if (!g.sector || !g.perCluster || !g.fats || !g.perFat || g.sectors * g.sector > image.length)
    throw new Error("not a FAT floppy image");
  g.cluster = g.sector * g.perCluster;
  g.fat = g.reserved * g.sector;
  g.root = g.fat + g.fats * g.perFat * g.sector;
  g.data = g.root + Math.ceil((g.rootEntries * 32) / g.sector) * g.sector;
  g.clusters = Math.floor((g.sectors * g.sector - g.data) / g.cluster);
  return g;
}

// The FAT12 entry of cluster n: 12 bits, two entries in three bytes.
function next(image, g, n) {
  const at = g.fat + Math.floor((n * 3) / 2);
  const pair = image[at] | (image[at + 1] << 8);
  return n & 1 ? pair >> 4 : pair & 0xfff;
}

// The clusters of a chain from `first`, as far as it is whole.
function chain(image, g, first) {
  const out = [];
  const seen = new Set();
  for (let n = first; n >= 2 && n < g.clusters + 2 && !seen.has(n); n = next(image, g, n)) {
    seen.add(n);
    out.push(n);
  }
  return out;
}

const clusterAt = (g, n) => g.data + (n - 2) * g.cluster;

function readChain(image, g, first, length) {
  const out = new Uint8Array(length);
  let got = 0;
  for (const n of chain(image, g, first)) {
    if (got >= length) break;
    const count = Math.min(g.cluster, length - got);
    out.set(image.subarray(clusterAt(g, n), clusterAt(g, n) + count), got);
    got += count;
  }
  if (got < length) throw new Error("a file's clusters end before its length");
  return out;
}

function entries(bytes) {
  const out = [];
  for (let at = 0; at + 32 <= bytes.length; at += 32) {
    const first = bytes[at];
    if (first === 0) break;
    const attr = bytes[at + 11];
    if (first === kDeleted || attr === kLongName || attr & kVolumeLabel) continue;
    const text = (from, to) => String.fromCharCode(...bytes.subarray(at + from, at + to)).trimEnd();
    const base = text(0, 8).replace(/^\x05/, "\xe5");
    const ext = text(8, 11);
    if (base === "." || base === "..") continue;
    const view = new DataView(bytes.buffer, bytes.byteOffset + at, 32);
    out.push({ name: ext ? base + "." + ext : base, directory: !!(attr & kDirectory),
               first: view.getUint16(26, true), size: view.getUint32(28, true) });
  }
  return out;
}

// { files: Map of path to bytes, free: bytes free, as DIR counts them }.
export function readFloppy(image) {
  const g = geometry(image);
  const files = new Map();
  const walk = (listing, prefix, depth) => {
    for (const e of entries(listing)) {
      const name = prefix + e.name;
      if (!e.directory) files.set(name, readChain(image, g, e.first, e.size));
      else if (depth < 8) {
        const clusters = chain(image, g, e.first);
        const bytes = new Uint8Array(clusters.length * g.cluster);
        clusters.forEach((n, i) => bytes.set(image.subarray(clusterAt(g, n), clusterAt(g, n) + g.cluster), i * g.cluster));
        walk(bytes, name + "/", depth + 1);
      }
    }
  };
  walk(image.subarray(g.root, g.data), "", 0);
  let free = 0;
  for (let n = 2; n < g.clusters + 2; ++n) if (next(image, g, n) === 0) free += g.cluster;
  return { files, free };
}
