// Billing an accepted quote from its editor: 30 % deposit, a first statement at 40 %, the final
// invoice; the quote ends "Facturé" with its invoiced price, and an invoice's Factur-X PDF downloads.
// Then payments and a credit note on an issued invoice, refused in their dialog until the host agrees.
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { describe, it } from "node:test";
import type { Page } from "playwright-core";
import { commandeHote, hoteDuFichier, ouvrirSession } from "./harnais.ts";

const LIMITE = { timeout: 90_000 };
const fichier = hoteDuFichier();
const commande = <T = unknown>(nom: string, args: Record<string, unknown> = {}) => commandeHote<T>(fichier.hote, nom, args);

async function semer(statut = "envoye"): Promise<{ id: string }> {
  await commande("repo/parametres/save", {
    parametres: {
      id: 1,
      nom_entreprise: "Durand BTP",
      siret: "12345678900011",
      adresse: "1 rue Haute, 75001 Paris",
      tva_intracom: "FR32123456789",
      assurance_decennale: "MAAF n° 42",
      frais_chantier_pct_defaut: 0,
      frais_operation_pct_defaut: 0,
      frais_generaux_pct_defaut: 0,
      benefice_aleas_pct_defaut: 0,
    },
  });
  const lot = randomUUID();
  return commande<{ id: string }>("repo/projets/upsert", {
    devis: {
      nom_chantier: "Dalle garage",
      statut,
      client_snapshot: { id: "c1", nom: "Élodie Martin", type_client: "particulier" },
      pricing: { frais_chantier_pct: 0, frais_operation_pct: 0, frais_generaux_pct: 0, benefice_aleas_pct: 0 },
      lignes: [
        { id: lot, type_ligne: "section", numero: "1", designation: "Gros œuvre", unite: "u", quantite: 1, prix_unitaire_ht: 0, tva: 10, ordre: 1 },
        {
          id: "dalle",
          type_ligne: "prestation",
          numero: "1.1",
          designation: "Dalle",
          unite: "u",
          quantite: 1,
          prix_unitaire_ht: 10_000,
          tva: 10,
          ordre: 2,
          ligne_parent_id: lot,
          ds_saisie_directe: true,
          manuel_ds: { cout_matieres_ht: 10_000, cout_main_oeuvre_ht: 0, cout_materiel_ht: 0 },
        },
      ],
    },
  });
}

/** Creates a draft with `creer`, then issues it from its row; answers the number it received. */
async function creerEtEmettre(page: Page, type: string, creer: () => Promise<void>): Promise<string> {
  const liste = page.getByTestId("liste-factures");
  const avant = await liste.locator("tr[data-facture]").count().catch(() => 0);
  await creer();
  await page.getByRole("button", { name: `Émettre ${type}` }).click();
  const ligne = page.locator(`tr[data-facture]`).nth(avant);
  await ligne.getByText(/^FA-\d{4}-\d{4}$/).waitFor();
  return (await ligne.locator("td").first().textContent()) ?? "";
}

describe("facturation", () => {
  it("acompte 30 %, situation 40 %, solde : le devis est « Facturé » avec son prix facturé, le PDF se télécharge", LIMITE, async () => {
    const devis = await semer();
    const { page, contexte } = await ouvrirSession(fichier.navigateur, fichier.hote, `/devis/${devis.id}`);
    try {
      await page.getByRole("button", { name: "Accepté", exact: true }).click();
      await page.getByRole("tab", { name: "Facturation" }).click();

      await page.getByLabel("Pourcentage de l'acompte").fill("30");
      const acompte = await creerEtEmettre(page, "Acompte", () => page.getByRole("button", { name: "Facturer l'acompte" }).click());
      assert.match(acompte, /^FA-\d{4}-0001$/);
      await page.getByRole("row").filter({ hasText: acompte }).getByText("3 300,00 €").first().waitFor();

      await page.getByLabel("Avancement cumulé de Dalle").fill("40");
      const situation = await creerEtEmettre(page, "Situation", () => page.getByRole("button", { name: "Créer la situation" }).click());
      assert.match(situation, /-0002$/);
      const solde = await creerEtEmettre(page, "Solde", () => page.getByRole("button", { name: "Facture de solde" }).click());
      assert.match(solde, /-0003$/);

      await page.locator('button[aria-pressed="true"]', { hasText: "Facturé" }).waitFor();
      await page.getByRole("tab", { name: "Suivi & écarts" }).click();
      await page.waitForFunction(() => {
        const champ = [...document.querySelectorAll("label")].find((l) => l.textContent?.includes("Facturé HT"))?.querySelector("input");
        return champ !== undefined && champ !== null && champ.value.replace(/\D/g, "").startsWith("10000");
      });
      const stocke = await commande<{ statut: string; prix_facture_ht?: number }>("repo/projets/get", { id: devis.id });
      assert.equal(stocke.statut, "facture");
      assert.equal(stocke.prix_facture_ht, 10_000);

      await page.getByRole("tab", { name: "Facturation" }).click();
      const [telechargement] = await Promise.all([
        page.waitForEvent("download"),
        page.getByRole("button", { name: `Télécharger ${solde}` }).click(),
      ]);
      assert.equal(telechargement.suggestedFilename(), `${solde}.pdf`);
    } finally {
      await contexte.close();
    }
  });

  it("paiement partiel, avoir partiel, paiement du reste : les refus du serveur restent dans le dialogue, rien n'est enregistré", LIMITE, async () => {
    const devis = await semer("accepte");
    const brouillon = await commande<{ id: string }>("factures/creerDepuisDevis", { projetId: devis.id, type: "acompte", pourcentage: 30 });
    const { numero, id } = await commande<{ numero: string; id: string }>("factures/emettre", { id: brouillon.id });
    const stockee = () => commande<{ montant_paye: number; reste_a_payer: number; statut: string }>("factures/get", { id });
    const { page, contexte } = await ouvrirSession(fichier.navigateur, fichier.hote, `/devis/${devis.id}`);
    try {
      await page.getByRole("tab", { name: "Facturation" }).click();
      const ligne = page.locator("tr[data-facture]").filter({ hasText: numero });
      const dialogue = page.getByRole("dialog");

      await page.getByRole("button", { name: `Paiement ${numero}` }).click();
      await dialogue.getByLabel("Montant reçu (€)").fill("5 000");
      await dialogue.getByRole("button", { name: "Enregistrer le paiement" }).click();
      await dialogue.getByRole("alert").getByText("Le paiement (5000,00 €) dépasse le reste à payer de la facture (3300,00 €).").waitFor();
      assert.equal((await stockee()).montant_paye, 0);
      await dialogue.getByLabel("Montant reçu (€)").fill("1 000");
      await dialogue.getByRole("button", { name: "Enregistrer le paiement" }).click();
      await dialogue.waitFor({ state: "detached" });
      await ligne.getByTestId("etat-paiement").getByText("Partiellement payée").waitFor();
      await ligne.getByTestId("reste-a-payer").getByText("2 300,00 €").waitFor();

      await page.getByRole("button", { name: `Avoir sur ${numero}` }).click();
      const montantLigne = dialogue.getByRole("textbox", { name: /^Montant à créditer de / });
      await dialogue.getByLabel("Motif de l'avoir").fill("Geste commercial");
      await montantLigne.fill("deux mille");
      await dialogue.getByRole("button", { name: "Créer l'avoir" }).click();
      await dialogue.getByRole("alert").getByText(/n’est pas un nombre lisible/).waitFor();
      await montantLigne.fill("4000");
      await dialogue.getByRole("button", { name: "Créer l'avoir" }).click();
      await dialogue.getByRole("alert").getByText(/^L'avoir dépasse le montant de la facture : .* n'a plus que 3000,00 € HT à créditer\.$/).waitFor();
      assert.equal((await commande<unknown[]>("factures/list", { projetId: devis.id })).length, 1);
      await montantLigne.fill("1000");
      await dialogue.getByRole("button", { name: "Créer l'avoir" }).click();
      await dialogue.waitFor({ state: "detached" });
      await page.getByRole("button", { name: "Émettre Avoir" }).click();
      await page.locator("tr[data-facture=avoir]").getByText(/^AV-\d{4}-\d{4}$/).waitFor();
      // 3 300 − 1 000 paid − 1 100 credited (1 000 excl. VAT at 10 %).
      await ligne.getByTestId("reste-a-payer").getByText("1 200,00 €").waitFor();

      await page.getByRole("button", { name: `Paiement ${numero}` }).click();
      await dialogue.getByLabel("Montant reçu (€)").fill("1200");
      await dialogue.getByRole("button", { name: "Enregistrer le paiement" }).click();
      await dialogue.waitFor({ state: "detached" });
      await ligne.getByText("Payée", { exact: true }).waitFor();
      assert.deepEqual(await stockee().then((f) => [f.statut, f.montant_paye, f.reste_a_payer]), ["payee", 2200, 0]);
      assert.equal(await page.getByRole("button", { name: `Paiement ${numero}` }).count(), 0);

      // The invoices page: the host's totals (credit notes deducted), the status filter.
      await page.getByRole("link", { name: "Factures", exact: true }).click();
      const tableau = await commande<{ total_facture_ttc: number; reste_a_encaisser: number }>("factures/tableau", {});
      const euros = (v: number) => `${v.toLocaleString("fr-FR", { minimumFractionDigits: 2 }).replace(/\s/g, " ")} €`;
      await page.getByTestId("total-facture").getByText(euros(tableau.total_facture_ttc)).waitFor();
      await page.getByTestId("reste-a-encaisser").getByText(euros(tableau.reste_a_encaisser)).waitFor();
      await page.getByLabel("Statut").selectOption("payee");
      await page.locator("tr[data-facture]").filter({ hasText: numero }).waitFor();
      for (const cellule of await page.locator("tr[data-facture] td:nth-child(4)").allTextContents()) assert.match(cellule, /^Payée/);
    } finally {
      await contexte.close();
    }
  });
});
