// Anonymised contribution of a finished quote to the pricing corpus, for users who opted in.
// No client identity, quote number or notes leave the machine.
import { ecrirePref, envoyerAuServeurWeb, lirePref, supprimerPref } from "../../bridge";
import type { Composant, Devis, LigneDevis, Materiau, Parametres } from "../../core/records";

export const CHEMIN_CORPUS = "/app/api/corpus/submit.php";
export const VERSION_CONSENTEMENT = "collecte_opt_in_v1";
const CLE_OPT_IN = "merovak_collecte_opt_in";
const CLE_CONSENTEMENT = "merovak_collecte_consent_version";
const CLE_INSTALLATION = "merovak_installation_id";

const centimes = (x: number) => Math.round(x * 100) / 100;

export function consentementDonne(): boolean {
  return lirePref(CLE_OPT_IN) === "true" && lirePref(CLE_CONSENTEMENT) === VERSION_CONSENTEMENT;
}

/**
 * Stores the benchmark consent at once. Given: both keys and an installation identifier. Withdrawn:
 * the first key at "false" and the version key removed.
 */
export async function definirConsentement(accepte: boolean): Promise<void> {
  if (accepte) {
    await ecrirePref(CLE_OPT_IN, "true");
    await ecrirePref(CLE_CONSENTEMENT, VERSION_CONSENTEMENT);
    idInstallation();
  } else {
    await ecrirePref(CLE_OPT_IN, "false");
    await supprimerPref(CLE_CONSENTEMENT);
  }
}

function idInstallation(): string {
  const existant = lirePref(CLE_INSTALLATION);
  if (existant) return existant;
  const c = globalThis.crypto;
  const id =
    c && typeof c.randomUUID === "function"
      ? c.randomUUID()
      : `inst-${Math.random().toString(36).slice(2)}${Date.now().toString(36)}`;
  ecrirePref(CLE_INSTALLATION, id).catch(() => {});
  return id;
}

function debourseSecUnitaire(l: LigneDevis): number | null {
  const ds = l.prix_decompose?.["deboursé_sec"];
  if (typeof ds === "number") return centimes(ds);
  if (l.manuel_ds) return centimes(l.manuel_ds.cout_matieres_ht + l.manuel_ds.cout_main_oeuvre_ht + l.manuel_ds.cout_materiel_ht);
  return typeof l.cout_unitaire_ht === "number" ? centimes(l.cout_unitaire_ht) : null;
}

function materiauxReferences(lignes: LigneDevis[], matIdx: ReadonlyMap<string, Materiau>) {
  const vus = new Set<string>();
  const liste = [];
  for (const l of lignes) {
    const composants: Composant[] = [...(l.manuel_recette ?? []), ...(l.ouvrage_snapshot?.composants ?? [])];
    for (const c of composants) {
      if (c.type !== "materiau" || typeof c.ref_id !== "string" || vus.has(c.ref_id)) continue;
      const m = matIdx.get(c.ref_id);
      if (!m) continue;
      vus.add(c.ref_id);
      liste.push({
        nom: m.nom ?? "",
        ref: m.ref ?? null,
        unite: m.unite ?? "u",
        prix_achat_ht: centimes(m.prix_achat_ht ?? 0),
        categorie: m.tags?.[0] ?? null,
      });
    }
  }
  return liste;
}

function mois(horodatage: number | undefined): string | null {
  if (typeof horodatage !== "number") return null;
  const d = new Date(horodatage);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}`;
}

export function corpsContribution(
  devis: Devis,
  parametres: Parametres,
  matIdx: ReadonlyMap<string, Materiau>,
  installationId: string,
  maintenant = new Date(),
) {
  return {
    format: "corpus-payload-v1",
    installation_id: installationId,
    consent_version: VERSION_CONSENTEMENT,
    submitted_at: maintenant.toISOString(),
    company: {
      region: parametres.region ?? null,
      fc_pct: parametres.frais_chantier_pct_defaut,
      fop_pct: parametres.frais_operation_pct_defaut,
      fg_pct: parametres.frais_generaux_pct_defaut,
      ba_pct: parametres.benefice_aleas_pct_defaut,
      taux_horaire_moyen: parametres.taux_horaire_moyen,
      taux_tva_defaut: parametres.taux_tva_defaut,
    },
    project: {
      statut: devis.statut,
      region: devis.region ?? parametres.region ?? null,
      type_client: devis.type_client ?? null,
      saison: devis.saison ?? null,
      remise_globale_pct: devis.remise_globale_pct ?? null,
      prix_facture_ht: devis.prix_facture_ht ?? null,
      heures_reelles: devis.heures_reelles ?? null,
      mois: mois(devis.cree_le),
    },
    lines: devis.lignes.map((l) => ({
      designation: l.designation,
      unite: l.unite,
      quantite: l.quantite,
      prix_unitaire_ht: centimes(l.prix_unitaire_ht),
      tva: l.tva,
      deboursesec_unitaire: debourseSecUnitaire(l),
    })),
    materials: materiauxReferences(devis.lignes, matIdx),
  };
}

/** Sends the contribution when the user opted in; every failure is ignored. */
export function contribuerAuCorpus(devis: Devis, parametres: Parametres, matIdx: ReadonlyMap<string, Materiau>): void {
  try {
    if (!consentementDonne()) return;
    const corps = corpsContribution(devis, parametres, matIdx, idInstallation());
    envoyerAuServeurWeb(CHEMIN_CORPUS, corps).catch(() => {});
  } catch {
    // the contribution never disturbs the editor
  }
}
