// The settings page against a real host: the company identity reaches the legal page and the client
// PDF, a backup file goes out and comes back, and the reset wipes everything behind a confirmation.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, it } from "node:test";
import type { Page } from "playwright-core";
import { commandeHote, hoteDuFichier, ouvrirSession } from "./harnais.ts";

const fichier = hoteDuFichier();
const commande = <T = unknown>(nom: string, args: Record<string, unknown> = {}) => commandeHote<T>(fichier.hote, nom, args);

async function ouvrir(fragment: string, viewport?: { width: number; height: number }): Promise<{ page: Page; fermer: () => Promise<void>; erreurs: string[] }> {
  const { contexte, page, erreursConsole } = await ouvrirSession(fichier.navigateur, fichier.hote, fragment, viewport);
  await page.waitForFunction(() => document.querySelector('[role="dialog"]') === null);
  return { page, fermer: () => contexte.close(), erreurs: erreursConsole };
}

const statut = (page: Page) => page.getByRole("status").filter({ hasText: /Paramètres|Échec|Restauration|Sauvegarde/ });

async function attendreQue(condition: () => Promise<boolean>, quoi: string): Promise<void> {
  for (let i = 0; i < 200; i++) {
    if (await condition()) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.fail(`jamais vu : ${quoi}`);
}

describe("paramètres de l’entreprise", () => {
  it("l’identité saisie s’enregistre, paraît sur la page légale et sur le devis PDF", async () => {
    const { page, fermer, erreurs } = await ouvrir("/parametres");
    try {
      // Host mode: the update card is there (no update server here, so no banner).
      await page.getByRole("region", { name: "Mise à jour de l’application" }).waitFor();
      await page.getByLabel("Raison sociale").fill("Bâti Rhône Rénovation");
      await page.getByLabel("SIRET").fill("123 456 789 00012");
      await page.getByLabel("Adresse").fill("12 rue des Lilas\n69003 Lyon");
      await page.getByLabel("Forme juridique").fill("SARL");
      await page.getByLabel("Assurance décennale").fill("MAAF Pro n° 42-777");
      // Numbers as people type them: a group space, a percent sign, a decimal comma.
      await page.getByLabel("Taux horaire interne (€/h)").fill("1 200");
      await page.getByLabel("F.C — Frais Chantier (%)").fill("10 %");
      await page.getByLabel("F.op — Frais Opération (%)").fill("3");
      await page.getByTestId("coefficient-k").filter({ hasText: "1,360" }).waitFor();
      await page.getByLabel("B&a — Bénéfice & Aléas (%)").fill("12,5");
      await page.getByRole("button", { name: "Enregistrer", exact: true }).click();
      await statut(page).filter({ hasText: "Paramètres enregistrés." }).waitFor();

      const p = await commande<Record<string, unknown>>("repo/parametres/get");
      assert.equal(p.nom_entreprise, "Bâti Rhône Rénovation");
      assert.equal(p.taux_horaire_moyen, 1200);
      assert.equal(p.frais_chantier_pct_defaut, 10);
      assert.equal(p.benefice_aleas_pct_defaut, 12.5);

      await page.getByRole("link", { name: "Informations légales" }).click();
      const identite = page.getByTestId("identite-editeur");
      await identite.waitFor();
      assert.deepEqual(
        (await identite.locator("p").allTextContents()).slice(1),
        ["Bâti Rhône Rénovation", "SARL", "SIRET 123 456 789 00012", "12 rue des Lilas\n69003 Lyon", "Assurance décennale : MAAF Pro n° 42-777"],
      );

      // The client PDF made with the stored settings prints them.
      const reponse = await fetch(`${fichier.hote.origine}/api/documents/genererPdfDevisClient`, {
        method: "POST",
        headers: { Authorization: `Bearer ${fichier.hote.jeton}`, "X-Merovak": "1", "Content-Type": "application/json" },
        body: JSON.stringify({
          parametres: p,
          devis: {
            id: "d1", numero: "DEV-2026-0001", nom_chantier: "Cuisine", statut: "brouillon", cree_le: 1767268800000, modifie_le: 1767268800000,
            lignes: [{ id: "l1", designation: "Peinture", unite: "m2", quantite: 10, prix_unitaire_ht: 20, tva: 10, ordre: 0 }],
          },
        }),
      });
      assert.equal(reponse.status, 200);
      const dossier = mkdtempSync(join(tmpdir(), "merovak-pdf-"));
      try {
        const pdf = join(dossier, "devis.pdf");
        writeFileSync(pdf, Buffer.from(await reponse.arrayBuffer()));
        const texte = execFileSync("pdftotext", ["-layout", pdf, "-"], { encoding: "utf8" });
        for (const attendu of ["Bâti Rhône Rénovation", "123 456 789 00012", "MAAF Pro n° 42-777"])
          assert.ok(texte.includes(attendu), `${attendu} absent du PDF :\n${texte}`);
      } finally {
        rmSync(dossier, { recursive: true, force: true });
      }
      assert.deepEqual(erreurs, []);
    } finally {
      await fermer();
    }
  });

  it("une valeur refusée par l’hôte est dite et rien n’est enregistré", async () => {
    const avant = await commande<Record<string, unknown>>("repo/parametres/get");
    const { page, fermer } = await ouvrir("/parametres");
    try {
      await page.getByLabel("TVA défaut (%)").fill("120");
      await page.getByRole("button", { name: "Enregistrer", exact: true }).click();
      await statut(page).filter({ hasText: "TVA défaut (%)" }).waitFor();
      assert.deepEqual(await commande("repo/parametres/get"), avant);
    } finally {
      await fermer();
    }
  });

  it("une sauvegarde exportée se restaure depuis la page, qui se recharge", async () => {
    await commande("repo/clients/upsert", { client: { nom: "Client à garder" } });
    const { page, fermer } = await ouvrir("/parametres");
    const dossier = mkdtempSync(join(tmpdir(), "merovak-sauvegarde-"));
    try {
      const [telechargement] = await Promise.all([
        page.waitForEvent("download"),
        page.getByRole("button", { name: "Exporter une sauvegarde" }).click(),
      ]);
      assert.match(telechargement.suggestedFilename(), /^merovak-sauvegarde-\d{8}-\d{4}\.ttl$/);
      const chemin = join(dossier, telechargement.suggestedFilename());
      await telechargement.saveAs(chemin);
      assert.ok(readFileSync(chemin, "utf8").startsWith("# merovak — export graphe local (ABox)\n"));
      await statut(page).filter({ hasText: "Sauvegarde téléchargée." }).waitFor();

      // Lose the client, then bring it back from the file.
      const client = (await commande<{ id: string; nom: string }[]>("repo/clients/list")).find((c) => c.nom === "Client à garder")!;
      await commande("repo/clients/delete", { id: client.id });

      let confirmation = "";
      page.once("dialog", (d) => {
        confirmation = d.message();
        void d.accept();
      });
      const [choix] = await Promise.all([
        page.waitForEvent("filechooser"),
        page.getByRole("button", { name: "Restaurer une sauvegarde…" }).click(),
      ]);
      const rechargement = page.waitForEvent("load");
      await choix.setFiles(chemin);
      await statut(page).filter({ hasText: /^Restauration OK : 0 devis, 1 clients, \d+ matériaux, \d+ ouvrages\.$/ }).waitFor();
      assert.ok(confirmation.startsWith("Restaurer cette sauvegarde remplacera toutes les données locales actuelles"));
      await rechargement;
      assert.ok((await commande<{ nom: string }[]>("repo/clients/list")).some((c) => c.nom === "Client à garder"));
      // The restore left a backup of the state before it: the latest one says so.
      await page.getByTestId("derniere-sauvegarde").filter({ hasText: /Dernière sauvegarde locale : .+ \((automatique|avant restauration)\)/ }).waitFor();
    } finally {
      rmSync(dossier, { recursive: true, force: true });
      await fermer();
    }
  });

  it("réinitialiser demande confirmation : refusée rien ne change, acceptée tout est effacé", async () => {
    await commande("repo/clients/upsert", { client: { nom: "Client à effacer" } });
    // The dashboard welcome and the quote guide come back after a reset; other preferences stay.
    const drapeaux = ["merovak-onboarding-dismissed", "merovak-guide-devis-v2-seen"];
    for (const cle of drapeaux) await commande("prefs/set", { cle, valeur: "1" });
    await commande("prefs/set", { cle: "merovak-tip-save-base-dismissed", valeur: "1" });
    const prefs = async () => {
      const r = await fetch(`${fichier.hote.origine}/api/prefs`, { headers: { Authorization: `Bearer ${fichier.hote.jeton}` } });
      return ((await r.json()) as { result: Record<string, string> }).result;
    };
    const { page, fermer } = await ouvrir("/parametres");
    try {
      const bouton = page.getByRole("button", { name: "Réinitialiser toutes les données" });
      page.once("dialog", (d) => void d.dismiss());
      await bouton.click();
      await new Promise((r) => setTimeout(r, 300));
      assert.ok((await commande<unknown[]>("repo/clients/list")).length > 0);

      let message = "";
      page.once("dialog", (d) => {
        message = d.message();
        void d.accept();
      });
      const rechargement = page.waitForEvent("load");
      await bouton.click();
      await rechargement;
      assert.ok(message.startsWith("Cette action supprime définitivement :\n• tous les devis et leurs lignes"), message);
      assert.ok(message.endsWith("Conseil : exportez une sauvegarde avant.\n\nCette action est irréversible. Continuer ?"), message);
      await attendreQue(async () => (await page.evaluate(() => window.location.hash)) === "#/", "la route /");
      assert.deepEqual(await commande("repo/clients/list"), []);
      const p = await commande<Record<string, unknown>>("repo/parametres/get");
      assert.equal(p.nom_entreprise ?? "", "");
      assert.equal(p.frais_chantier_pct_defaut, 12);
      const apres = await prefs();
      for (const cle of drapeaux) assert.equal(apres[cle], undefined, cle);
      assert.equal(apres["merovak-tip-save-base-dismissed"], "1");
    } finally {
      await fermer();
    }
  });
});

describe("page légale", () => {
  it("/mentions-legales et /confidentialite ouvrent la page sur leur section, /legal en haut", async () => {
    for (const [fragment, section] of [["/mentions-legales", "mentions"], ["/confidentialite", "confidentialite"], ["/legal", null]] as const) {
      // Short enough that every section can come to the top.
      const { page, fermer } = await ouvrir(fragment, { width: 1280, height: 360 });
      try {
        await page.getByRole("heading", { name: "Informations légales" }).waitFor();
        if (section) {
          await attendreQue(
            () =>
              page.evaluate((id) => {
                const haut = document.getElementById(id)!.getBoundingClientRect().top;
                return window.scrollY > 0 && haut >= -5 && haut < 120;
              }, section),
            `section ${section} en haut`,
          );
        } else {
          assert.equal(await page.evaluate(() => window.scrollY), 0);
        }
      } finally {
        await fermer();
      }
    }
  });
});
