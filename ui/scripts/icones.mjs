// Draws the application icons (blue rounded square, white "M") as PNG files
// and the side-column logo as SVG. Run with `npm run icones`; outputs are committed.
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { deflateSync } from "node:zlib";

const racine = join(dirname(fileURLToPath(import.meta.url)), "..", "public");
const BLEU = [0x25, 0x63, 0xeb];
const BLANC = [0xff, 0xff, 0xff];

// "M" outline in a unit box (x right, y down).
const M = [
  [0, 1], [0, 0], [0.22, 0], [0.5, 0.42], [0.78, 0], [1, 0],
  [1, 1], [0.78, 1], [0.78, 0.38], [0.5, 0.8], [0.22, 0.38], [0.22, 1],
];

function dansPolygone(x, y, pts) {
  let dedans = false;
  for (let i = 0, j = pts.length - 1; i < pts.length; j = i++) {
    const [xi, yi] = pts[i];
    const [xj, yj] = pts[j];
    if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) dedans = !dedans;
  }
  return dedans;
}

function dansCarreArrondi(x, y, rayon) {
  const cx = Math.min(Math.max(x, rayon), 1 - rayon);
  const cy = Math.min(Math.max(y, rayon), 1 - rayon);
  return (x - cx) ** 2 + (y - cy) ** 2 <= rayon ** 2;
}

// rayon: corner radius (0 = full bleed, for maskable); lettre: glyph box size as a share of the side.
function dessiner(taille, rayon, lettre) {
  const marge = (1 - lettre) / 2;
  const glyphe = M.map(([x, y]) => [marge + x * lettre, marge + y * lettre * 0.9 + lettre * 0.05]);
  const n = 4; // 4×4 samples per pixel for smooth edges
  const lignes = Buffer.alloc(taille * (1 + taille * 4));
  for (let py = 0; py < taille; py++) {
    const debut = py * (1 + taille * 4);
    lignes[debut] = 0; // filter: none
    for (let px = 0; px < taille; px++) {
      let fond = 0;
      let blanc = 0;
      for (let sy = 0; sy < n; sy++) {
        for (let sx = 0; sx < n; sx++) {
          const x = (px + (sx + 0.5) / n) / taille;
          const y = (py + (sy + 0.5) / n) / taille;
          if (!dansCarreArrondi(x, y, rayon)) continue;
          fond++;
          if (dansPolygone(x, y, glyphe)) blanc++;
        }
      }
      const o = debut + 1 + px * 4;
      const t = blanc / Math.max(fond, 1);
      for (let c = 0; c < 3; c++) lignes[o + c] = Math.round(BLEU[c] * (1 - t) + BLANC[c] * t);
      lignes[o + 3] = Math.round((255 * fond) / (n * n));
    }
  }
  return png(taille, taille, lignes);
}

const TABLE_CRC = Array.from({ length: 256 }, (_, k) => {
  let c = k;
  for (let i = 0; i < 8; i++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(octets) {
  let c = 0xffffffff;
  for (const o of octets) c = TABLE_CRC[(c ^ o) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function bloc(type, donnees) {
  const longueur = Buffer.alloc(4);
  longueur.writeUInt32BE(donnees.length);
  const corps = Buffer.concat([Buffer.from(type, "ascii"), donnees]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(corps));
  return Buffer.concat([longueur, corps, crc]);
}

function png(largeur, hauteur, lignes) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(largeur, 0);
  ihdr.writeUInt32BE(hauteur, 4);
  ihdr[8] = 8; // bits per channel
  ihdr[9] = 6; // RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    bloc("IHDR", ihdr),
    bloc("IDAT", deflateSync(lignes, { level: 9 })),
    bloc("IEND", Buffer.alloc(0)),
  ]);
}

function logoSvg() {
  const lettre = 0.56;
  const marge = (1 - lettre) / 2;
  const points = M.map(([x, y]) =>
    [(marge + x * lettre) * 64, (marge + y * lettre * 0.9 + lettre * 0.05) * 64].map((v) => +v.toFixed(2)).join(","),
  ).join(" ");
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64" width="64" height="64">
  <rect width="64" height="64" rx="14" fill="#2563EB"/>
  <polygon points="${points}" fill="#fff"/>
</svg>
`;
}

mkdirSync(join(racine, "icons"), { recursive: true });
writeFileSync(join(racine, "icons", "icon-192.png"), dessiner(192, 0.22, 0.56));
writeFileSync(join(racine, "icons", "icon-512.png"), dessiner(512, 0.22, 0.56));
// Maskable: full bleed, glyph inside the central safe circle.
writeFileSync(join(racine, "icons", "icon-512-maskable.png"), dessiner(512, 0, 0.44));
writeFileSync(join(racine, "logo.svg"), logoSvg());
console.log("icônes écrites dans", racine);
