// The plan editor against a real host: from a saved quote to a measured area that drives a line.
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { describe, it } from "node:test";
import type { Page } from "playwright-core";
import { commandeHote, hoteDuFichier, ouvrirSession } from "./harnais.ts";

const LIMITE = { timeout: 90_000 };
const fichier = hoteDuFichier();

interface Ligne {
  id: string;
  quantite: number;
  unite: string;
  quantite_pilotee_par_plan?: boolean;
}

const commande = <T = unknown>(nom: string, args: Record<string, unknown> = {}) => commandeHote<T>(fichier.hote, nom, args);

/** A one-page PDF of `l` × `h` points with a line drawn on it, written by hand. */
function pdfMinimal(l: number, h: number): Buffer {
  const contenu = `0 0 0 RG 4 w 20 20 m ${l - 20} 20 l S`;
  const objets = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${l} ${h}] /Contents 4 0 R >>`,
    `<< /Length ${contenu.length} >>\nstream\n${contenu}\nendstream`,
  ];
  let pdf = "%PDF-1.4\n";
  const positions: number[] = [];
  objets.forEach((o, i) => {
    positions.push(pdf.length);
    pdf += `${i + 1} 0 obj\n${o}\nendobj\n`;
  });
  const xref = pdf.length;
  pdf += `xref\n0 ${objets.length + 1}\n0000000000 65535 f \n`;
  for (const p of positions) pdf += `${String(p).padStart(10, "0")} 00000 n \n`;
  pdf += `trailer\n<< /Size ${objets.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(pdf, "latin1");
}

/** Clicks at (x, y) in the canvas, in screen pixels from its top-left corner. */
async function cliquer(page: Page, x: number, y: number) {
  const boite = await page.getByTestId("vue-plan").locator("canvas").first().boundingBox();
  assert.ok(boite);
  await page.mouse.click(boite.x + x, boite.y + y);
}

describe("éditeur de plan", () => {
  it("devis enregistré → « Plan » → import → calibration → aire liée à une ligne → la quantité suit", LIMITE, async () => {
    const ligneId = randomUUID();
    const devis = await commande<{ id: string }>("repo/projets/upsert", {
      devis: {
        nom_chantier: "Salle de bains",
        statut: "brouillon",
        lignes: [
          { id: ligneId, type_ligne: "prestation", numero: "1", designation: "Carrelage sol", unite: "u", quantite: 1, prix_unitaire_ht: 40, tva: 10, ordre: 1 },
        ],
      },
    });
    const { page, contexte, erreursConsole } = await ouvrirSession(fichier.navigateur, fichier.hote, `/devis/${devis.id}`);
    try {
      await page.getByRole("button", { name: "Plan", exact: true }).click();
      await page.getByText("Importer un plan PDF").waitFor();
      assert.match(page.url(), /#\/plans\/[0-9a-f-]+$/);

      await page.getByTestId("choix-pdf").setInputFiles({ name: "rdc.pdf", mimeType: "application/pdf", buffer: pdfMinimal(400, 300) });
      await page.getByText("Pages (1)").waitFor();
      await page.getByText("Métré — rdc.pdf").waitFor();
      await page.getByTestId("vue-plan").locator("canvas").first().waitFor();

      // Calibration: two points 200 screen pixels apart, whatever the zoom makes of them.
      await page.getByRole("button", { name: "Tracer une cote connue" }).click();
      await cliquer(page, 50, 60);
      await cliquer(page, 250, 60);
      const invite = await page.getByText(/Longueur réelle de la cote tracée \(\d+ px\)/).textContent();
      assert.ok(invite);
      await page.getByPlaceholder("ex. 5").fill("5");
      await page.getByRole("button", { name: "Valider l'échelle" }).click();
      await page.getByText(/Page calibrée — 1 px = .* m\./).waitFor();

      // An area linked to the line.
      await page.getByRole("button", { name: "Aire", exact: true }).click();
      for (const [x, y] of [[50, 80], [250, 80], [250, 180], [50, 180]] as const) await cliquer(page, x, y);
      await page.getByRole("button", { name: "Terminer" }).click();
      await page.getByTestId("mesure").first().waitFor();
      await page.getByLabel("Ligne du devis alimentée").selectOption(ligneId);

      // Brisk clicks are vertices; only a double click on one spot ends a trace.
      await page.getByRole("button", { name: "Longueur", exact: true }).click();
      await cliquer(page, 60, 220);
      await cliquer(page, 160, 220);
      const boite = await page.getByTestId("vue-plan").locator("canvas").first().boundingBox();
      assert.ok(boite);
      await page.mouse.dblclick(boite.x + 160, boite.y + 220);
      await page.getByTestId("mesure").nth(1).waitFor();

      let ligne: Ligne | undefined;
      for (let i = 0; i < 100 && !ligne?.quantite_pilotee_par_plan; i++) {
        await new Promise((ok) => setTimeout(ok, 100));
        ligne = (await commande<{ lignes: Ligne[] }>("repo/projets/get", { id: devis.id })).lignes.find((l) => l.id === ligneId);
      }
      assert.ok(ligne?.quantite_pilotee_par_plan, "la ligne n'a pas été alimentée par le plan");
      assert.equal(ligne.unite, "m2");
      // 200 × 100 screen pixels over a 200-pixel, 5 m scale: 5 m × 2.5 m whatever the zoom.
      assert.ok(Math.abs(ligne.quantite - 12.5) < 0.2, `quantité ${ligne.quantite}`);

      await page.getByRole("link", { name: "Retour au devis" }).click();
      const quantite = page.getByLabel("Quantité").first();
      await quantite.waitFor();
      const affichee = Number((await quantite.inputValue()).replace(/\s/g, "").replace(",", "."));
      assert.equal(affichee, ligne.quantite);
      await page.getByTitle("Quantité issue du métré du plan — cliquer pour ouvrir le plan").waitFor();
      assert.deepEqual(erreursConsole, []);
    } finally {
      await contexte.close();
    }
  });
});
