// The four catalogue pages against a real host: writes go through the repositories, lists follow
// the `tables` events, costs and coefficients are the host's.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { describe, it } from "node:test";
import type { Locator, Page } from "playwright-core";
import { commandeHote, hoteDuFichier, ouvrirSession } from "./harnais.ts";

const fichier = hoteDuFichier();

const commande = <T = unknown>(nom: string, args: Record<string, unknown> = {}) =>
  commandeHote<T>(fichier.hote, nom, args);

type Enregistrement = { id: string; nom: string; [champ: string]: unknown };
const lister = (table: string) => commande<Enregistrement[]>(`repo/${table}/list`);
const parNom = async (table: string, nom: string) => (await lister(table)).find((e) => e.nom === nom);

/** Money texts use narrow and non-breaking spaces; tests compare with plain ones. */
const espaces = (t: string | null) => (t ?? "").replace(/[\u202f\u00a0]/g, " ").replace(/\s+/g, " ").trim();

/**
 * Console errors other than those of a refusal the test provoked: Chromium reports the 422 answer, and
 * the dialog hands the failure on to the global error capture after showing it.
 */
function erreursInattendues(erreurs: string[], refus: string): string[] {
  return erreurs.filter((e) => !e.startsWith("Failed to load resource") && !e.includes(refus));
}

async function ouvrir(fragment: string): Promise<{ page: Page; fermer: () => Promise<void>; erreurs: string[] }> {
  const { contexte, page, erreursConsole } = await ouvrirSession(fichier.navigateur, fichier.hote, fragment);
  // The local AI gate opens its own dialog first; the stand-in runtime lets it close by itself.
  await page.waitForFunction(() => document.querySelector('[role="dialog"]') === null);
  return { page, fermer: () => contexte.close(), erreurs: erreursConsole };
}

/** Waits until the row reads `attendu` (host texts arrive after the row itself). */
async function lireRangee(rangee: Locator, attendu: string): Promise<void> {
  let lu = "";
  for (let essai = 0; essai < 100; essai++) {
    lu = espaces(await rangee.textContent());
    if (lu === attendu) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.equal(lu, attendu);
}

const ligne = (page: Page, texte: string): Locator => page.locator("tbody tr", { hasText: texte });
const dialogue = (page: Page, titre: string): Locator => page.getByRole("dialog", { name: titre });

/** Fills a decimal field and leaves it, which commits the value. */
async function saisirNombre(champ: Locator, texte: string): Promise<void> {
  await champ.fill(texte);
  await champ.press("Tab");
}

describe("catalogue matériaux", () => {
  it("vide : la carte d’accueil et le modèle CSV téléchargé", async () => {
    const { page, fermer, erreurs } = await ouvrir("/materiaux");
    try {
      await page.getByRole("heading", { name: "Aucun matériau" }).waitFor();
      const [telechargement] = await Promise.all([
        page.waitForEvent("download"),
        page.getByRole("button", { name: "Modèle CSV" }).first().click(),
      ]);
      assert.equal(telechargement.suggestedFilename(), "modele-import-materiaux.csv");
      const contenu = readFileSync((await telechargement.path())!, "utf8");
      assert.equal(
        contenu,
        "\ufeffnom,unite,prix_achat_ht,fournisseur,ref\nCiment CPJ 45 sac 35 kg,sac,6.50,Négociant,CIM-35\nPlaco BA13 2.5m,u,4.20,Négociant,BA13",
      );
      assert.deepEqual(erreurs, []);
    } finally {
      await fermer();
    }
  });

  it("création, modification, annulation, formulaire vierge, recherche et suppression", async () => {
    const { page, fermer, erreurs } = await ouvrir("/materiaux");
    try {
      await page.getByRole("heading", { name: "Catalogue matériaux" }).waitFor();

      // Creation through the dialog.
      await page.getByRole("button", { name: "Nouveau matériau" }).first().click();
      let d = dialogue(page, "Nouveau matériau");
      await d.getByLabel("Référence").fill("C45");
      await d.getByLabel("Unité").fill("sac");
      await d.getByLabel("Nom", { exact: true }).fill("Ciment CPJ 45 sac 35 kg");
      await saisirNombre(d.getByLabel("Prix d'achat HT (€)"), "6,5");
      await d.getByLabel("Fournisseur").fill("Négociant");
      await saisirNombre(d.getByLabel("Transport (%)"), "5");
      await d.getByRole("button", { name: "Enregistrer", exact: true }).click();
      await d.waitFor({ state: "detached" });
      await ligne(page, "Ciment CPJ").waitFor();
      await lireRangee(ligne(page, "Ciment CPJ"), "C45Ciment CPJ 45 sac 35 kgsac6,50 €Négociant");
      const cree = await parNom("materiaux", "Ciment CPJ 45 sac 35 kg");
      assert.ok(cree?.id, "le dépôt attribue l’identifiant");
      assert.equal(cree.prix_achat_ht, 6.5);
      assert.equal(cree.frais_transport_pct, 5);
      assert.equal(cree.unite, "sac");

      // A write from elsewhere shows up without reloading.
      await commande("repo/materiaux/upsert", {
        materiau: { nom: "Sable 0/4", ref: "CIM-35", unite: "t", prix_achat_ht: 38 },
      });
      await commande("repo/materiaux/upsert", { materiau: { nom: "Gravier 6/10", unite: "t", prix_achat_ht: 41 } });
      await ligne(page, "Gravier 6/10").waitFor();
      await page.getByText("3 / 3").waitFor();

      // Editing keeps the identifier and the creation time.
      await ligne(page, "Ciment CPJ").getByRole("button", { name: "Modifier" }).click();
      d = dialogue(page, "Modifier le matériau");
      assert.equal(await d.getByLabel("Transport (%)").inputValue(), "5");
      await d.getByLabel("Nom", { exact: true }).fill("Ciment CEM II 35 kg");
      await d.getByRole("button", { name: "Enregistrer", exact: true }).click();
      await ligne(page, "Ciment CEM II").waitFor();
      const modifie = await parNom("materiaux", "Ciment CEM II 35 kg");
      assert.equal(modifie?.id, cree.id);
      assert.equal(modifie?.cree_le, cree.cree_le);

      // Cancelling stores nothing; the next new material starts blank.
      await ligne(page, "Sable").getByRole("button", { name: "Modifier" }).click();
      d = dialogue(page, "Modifier le matériau");
      await d.getByLabel("Nom", { exact: true }).fill("Sable modifié");
      await d.getByRole("button", { name: "Annuler" }).click();
      await d.waitFor({ state: "detached" });
      await page.getByRole("button", { name: "Nouveau matériau" }).click();
      d = dialogue(page, "Nouveau matériau");
      assert.equal(await d.getByLabel("Nom", { exact: true }).inputValue(), "");
      assert.equal(await d.getByLabel("Référence").inputValue(), "");
      assert.equal(await d.getByLabel("Unité").inputValue(), "u");
      assert.equal(await d.getByLabel("Prix d'achat HT (€)").inputValue(), "0");
      await d.getByRole("button", { name: "Fermer" }).click();
      assert.deepEqual((await lister("materiaux")).map((m) => m.nom).sort(), ["Ciment CEM II 35 kg", "Gravier 6/10", "Sable 0/4"]);

      // "cim" finds one material by its name and another by its reference.
      await page.getByPlaceholder("Rechercher (nom, référence, fournisseur)…").fill("cim");
      await page.getByText("2 / 3").waitFor();
      assert.equal(await page.locator("tbody tr", { has: page.getByRole("button", { name: "Modifier" }) }).count(), 2);
      await ligne(page, "Sable 0/4").waitFor();
      await page.getByPlaceholder("Rechercher (nom, référence, fournisseur)…").fill("");

      // Deleting removes at once.
      await ligne(page, "Gravier").getByRole("button", { name: "Supprimer" }).click();
      await ligne(page, "Gravier").waitFor({ state: "detached" });
      assert.equal(await parNom("materiaux", "Gravier 6/10"), undefined);
      assert.deepEqual(erreurs, []);
    } finally {
      await fermer();
    }
  });
});

describe("engins", () => {
  it("création avec la facturation par jour, modification, annulations et suppression", async () => {
    const { page, fermer, erreurs } = await ouvrir("/engins");
    try {
      await page.getByRole("heading", { name: "Aucun engin" }).waitFor();

      // Opening "Ajouter" twice and cancelling stores nothing.
      for (const fermerPar of ["Annuler", "Fermer"]) {
        await page.getByRole("button", { name: "Ajouter" }).click();
        const d = dialogue(page, "Nouvel engin");
        await d.getByLabel("Nom", { exact: true }).fill("Abandonné");
        await d.getByRole("button", { name: fermerPar }).click();
        await d.waitFor({ state: "detached" });
      }
      assert.deepEqual(await lister("engins"), []);

      await page.getByRole("button", { name: "Ajouter" }).click();
      let d = dialogue(page, "Nouvel engin");
      // A blank name is refused by the host: the dialog stays open with its message.
      await d.getByLabel("Nom", { exact: true }).fill("   ");
      await d.getByRole("button", { name: "Enregistrer", exact: true }).click();
      await d.getByText("Le nom de l'engin est obligatoire.").waitFor();

      await d.getByLabel("Nom", { exact: true }).fill("Benne 19 t");
      assert.equal(await d.getByLabel("Unité").inputValue(), "rotation");
      await d.getByLabel("Unité").fill("voyage");
      await d.getByLabel("Facturation").selectOption({ label: "Par jour" });
      assert.equal(await d.getByLabel("Unité").inputValue(), "j");
      await d.getByLabel("Appartenance").selectOption({ label: "Location (fournisseur)" });
      assert.equal(await d.getByText("Amortissement mensuel €").count(), 0);
      await d.getByLabel("Fournisseur location").fill("Loxam");
      await saisirNombre(d.getByLabel("Tarif location HT (€)"), "300");
      await d.getByRole("button", { name: "Enregistrer", exact: true }).click();
      await d.waitFor({ state: "detached" });

      const rangee = ligne(page, "Benne 19 t");
      await rangee.getByText("/j").waitFor();
      await lireRangee(rangee, "Benne 19 tLocationcamionjour300,00 €/jLoxam");
      const cree = await parNom("engins", "Benne 19 t");
      assert.ok(cree?.id && typeof cree.cree_le === "number");
      assert.deepEqual(
        { ...cree, id: undefined, cree_le: undefined },
        {
          id: undefined,
          cree_le: undefined,
          nom: "Benne 19 t",
          propriete: "location",
          famille: "camion",
          mode_facturation: "jour",
          unite: "j",
          cout_unitaire_ht: 300,
          fournisseur_label: "Loxam",
          jours_ouvrables_mois: 22,
          rotations_jour_reference: 8,
        },
      );

      // Editing: an owned machine costed from its depreciation, the cost text is the host's.
      await rangee.getByRole("button", { name: "Modifier" }).click();
      d = dialogue(page, "Modifier engin");
      await d.getByLabel("Appartenance").selectOption({ label: "Matériel entreprise (amortissement)" });
      await saisirNombre(d.getByLabel("Coût unitaire HT (€) — ou laisser 0 pour amortissement"), "");
      await saisirNombre(d.getByLabel("Amortissement mensuel €"), "2200");
      await d.getByRole("button", { name: "Enregistrer", exact: true }).click();
      await d.waitFor({ state: "detached" });
      await ligne(page, "Entreprise").getByText("100,00 €/j").waitFor();
      const modifie = await parNom("engins", "Benne 19 t");
      assert.equal(modifie?.id, cree.id);
      assert.equal(modifie?.amortissement_mensuel_ht, 2200);
      assert.equal(modifie?.cout_unitaire_ht, 0);

      // A new machine after an edit starts from the blank record.
      await page.getByRole("button", { name: "Ajouter" }).click();
      d = dialogue(page, "Nouvel engin");
      assert.equal(await d.getByLabel("Nom", { exact: true }).inputValue(), "");
      assert.equal(await d.getByLabel("Unité").inputValue(), "rotation");
      assert.equal(await d.getByLabel("Amortissement mensuel €").inputValue(), "");
      await d.getByRole("button", { name: "Annuler" }).click();

      // Search on the family, then delete.
      await commande("repo/engins/upsert", {
        engin: { id: crypto.randomUUID(), nom: "Grue mobile", propriete: "location", famille: "levage", mode_facturation: "jour", unite: "j", cout_unitaire_ht: 900 },
      });
      await ligne(page, "Grue mobile").waitFor();
      await page.getByPlaceholder("Rechercher…").fill("camion");
      await ligne(page, "Grue mobile").waitFor({ state: "detached" });
      await ligne(page, "Benne 19 t").getByRole("button", { name: "Supprimer" }).click();
      await page.getByRole("heading", { name: "Aucun engin" }).waitFor();
      assert.deepEqual((await lister("engins")).map((e) => e.nom), ["Grue mobile"]);
      assert.deepEqual(erreursInattendues(erreurs, "Le nom de l'engin est obligatoire."), []);
    } finally {
      await fermer();
    }
  });
});

describe("matériels réutilisables", () => {
  it("sans durée ni utilisations l’hôte refuse ; 7,6 utilisations deviennent 8", async () => {
    const { page, fermer, erreurs } = await ouvrir("/materiels");
    try {
      await page.getByRole("heading", { name: "Aucun matériel réutilisable" }).waitFor();
      await page.getByRole("button", { name: "Ajouter un matériel" }).click();
      let d = dialogue(page, "Nouveau matériel");
      const enregistrer = d.getByRole("button", { name: "Enregistrer", exact: true });
      await d.getByLabel("Nom", { exact: true }).fill("Coffrage bois");
      await saisirNombre(d.getByLabel("Coût d'achat HT (€)"), "1000");
      // Neither a lifetime nor a number of uses: the host refuses, the dialog stays with its message.
      await enregistrer.click();
      await d.getByText("Renseignez la durée de vie (années) ou le nombre d'utilisations prévues : au moins l'un des deux est requis.").waitFor();
      await saisirNombre(d.getByLabel("Nombre d'utilisations"), "7,6");
      assert.equal(await d.getByLabel("Nombre d'utilisations").inputValue(), "8");
      await d.getByText("Coût par utilisation : 125,00 €/utilisation").waitFor();
      assert.equal(await d.getByText("Amortissement annuel :").count(), 0);
      await saisirNombre(d.getByLabel("Durée de vie (années)"), "2,5");
      await d.getByText("Amortissement annuel : 400,00 €/an").waitFor();
      await enregistrer.click();
      await d.waitFor({ state: "detached" });

      const rangee = ligne(page, "Coffrage bois");
      await rangee.getByText("(8 util.)").waitFor();
      await lireRangee(rangee, "Coffrage bois1 000,00 €400,00 €/an(2.5 ans)125,00 €/u(8 util.)—");
      const cree = await parNom("materiels_reutilisables", "Coffrage bois");
      assert.equal(cree?.nombre_utilisations, 8);
      assert.equal(cree?.duree_vie_annees, 2.5);

      // Emptying both coefficients' inputs makes the tool refused again; cancelling keeps the stored one.
      await rangee.getByRole("button", { name: "Modifier" }).click();
      d = dialogue(page, "Modifier le matériel");
      await saisirNombre(d.getByLabel("Nombre d'utilisations"), "");
      await saisirNombre(d.getByLabel("Durée de vie (années)"), "0");
      await d.getByRole("button", { name: "Enregistrer", exact: true }).click();
      await d.getByText("Renseignez la durée de vie (années) ou le nombre d'utilisations prévues : au moins l'un des deux est requis.").waitFor();
      await d.getByRole("button", { name: "Annuler" }).click();
      assert.deepEqual(await parNom("materiels_reutilisables", "Coffrage bois"), cree);

      // Editing, then deleting.
      await rangee.getByRole("button", { name: "Modifier" }).click();
      d = dialogue(page, "Modifier le matériel");
      await d.getByLabel("Nom", { exact: true }).fill("Coffrage métallique");
      await saisirNombre(d.getByLabel("Coût d'achat HT (€)"), "0");
      await d.getByRole("button", { name: "Enregistrer", exact: true }).click();
      const modifie = ligne(page, "Coffrage métallique");
      await modifie.waitFor();
      await lireRangee(modifie, "Coffrage métallique0,00 €—(2.5 ans)—(8 util.)—");
      assert.equal((await parNom("materiels_reutilisables", "Coffrage métallique"))?.id, cree?.id);
      await modifie.getByRole("button", { name: "Supprimer" }).click();
      await page.getByRole("heading", { name: "Aucun matériel réutilisable" }).waitFor();
      assert.deepEqual(await lister("materiels_reutilisables"), []);
      assert.deepEqual(erreursInattendues(erreurs, "Renseignez la durée de vie"), []);
    } finally {
      await fermer();
    }
  });
});

describe("nombres à la française", () => {
  it("« 1 200 » vaut 1 200 ; « 1.200,50 » est refusé sur place et rien n’est enregistré de faux", async () => {
    const { page, fermer, erreurs } = await ouvrir("/materiels");
    try {
      await page.getByRole("button", { name: "Ajouter un matériel" }).first().click();
      const d = dialogue(page, "Nouveau matériel");
      await d.getByLabel("Nom", { exact: true }).fill("Bétonnière");
      const cout = d.getByLabel("Coût d'achat HT (€)");
      await saisirNombre(cout, "1.200,50");
      await d.getByRole("alert").getByText("« 1.200,50 » n’est pas un nombre lisible").waitFor();
      assert.equal(await cout.inputValue(), "1.200,50");
      assert.equal(await cout.getAttribute("aria-invalid"), "true");
      await saisirNombre(cout, "1 200");
      assert.equal(await d.getByRole("alert").count(), 0);
      await saisirNombre(d.getByLabel("Nombre d'utilisations"), "10");
      await d.getByText("Coût par utilisation : 120,00 €/utilisation").waitFor();
      await d.getByRole("button", { name: "Enregistrer", exact: true }).click();
      await d.waitFor({ state: "detached" });
      assert.equal((await parNom("materiels_reutilisables", "Bétonnière"))?.cout_achat_ht, 1200);
      assert.deepEqual(erreursInattendues(erreurs, "pas un nombre lisible"), []);
    } finally {
      await fermer();
    }
  });
});

describe("clients", () => {
  it("création, région retirée par « — », suppression", async () => {
    const { page, fermer, erreurs } = await ouvrir("/clients");
    try {
      await page.getByRole("heading", { name: "Aucun client" }).waitFor();
      await page.getByRole("button", { name: "Nouveau client" }).click();
      let d = dialogue(page, "Nouveau client");
      assert.equal(await d.getByRole("button", { name: "Enregistrer", exact: true }).isDisabled(), true);
      await d.getByLabel("Nom", { exact: true }).fill("Mairie de Quimper");
      await d.getByLabel("Type de client").selectOption({ label: "Collectivité" });
      await d.getByLabel("Région").selectOption("Bretagne");
      await d.getByLabel("Téléphone").fill("02 98 00 00 00");
      await d.getByLabel("Adresse").fill("Place Saint-Corentin\n29000 Quimper");
      await d.getByRole("button", { name: "Enregistrer", exact: true }).click();
      await d.waitFor({ state: "detached" });
      const rangee = ligne(page, "Mairie de Quimper");
      await rangee.waitFor();
      await lireRangee(rangee, "Mairie de QuimpercollectiviteBretagne02 98 00 00 00—");
      const cree = await parNom("clients", "Mairie de Quimper");
      assert.ok(cree?.id);
      assert.equal(cree.adresse, "Place Saint-Corentin\n29000 Quimper");

      await rangee.getByRole("button", { name: "Modifier" }).click();
      d = dialogue(page, "Modifier le client");
      await d.getByLabel("Région").selectOption({ label: "—" });
      await d.getByRole("button", { name: "Enregistrer", exact: true }).click();
      await d.waitFor({ state: "detached" });
      await page.waitForFunction(() => !document.querySelector("tbody")?.textContent?.includes("Bretagne"));
      const modifie = await parNom("clients", "Mairie de Quimper");
      assert.equal(modifie?.id, cree.id);
      assert.equal("region" in modifie!, false);
      assert.equal(modifie?.type_client, "collectivite");

      await rangee.getByRole("button", { name: "Supprimer" }).click();
      await page.getByRole("heading", { name: "Aucun client" }).waitFor();
      assert.deepEqual(await lister("clients"), []);
      assert.deepEqual(erreurs, []);
    } finally {
      await fermer();
    }
  });
});
