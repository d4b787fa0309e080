// The quote editor page at /devis/nouveau and /devis/:id.
import { AlertTriangle } from "lucide-react";
import { useCallback, useState } from "react";
import { Link, useParams } from "react-router";
import { messageTelechargement, telecharger } from "../../bridge";
import { journaliserErreur } from "../../core/erreurs";
import { Montant } from "../../core/formats";
import type { Client, Devis, ParametresMarge } from "../../core/records";
import { rechiffrerDevis, upsertClient } from "../projets";
import { BarreOutils } from "./BarreOutils";
import { EnteteDevis, type ActionsEntete } from "./EnteteDevis";
import { nombrePrestations } from "./lignes";
import { OngletSuivi } from "./OngletSuivi";
import { OngletLignes } from "../lignes/OngletLignes";
import { DashboardChantier } from "../totaux/DashboardChantier";
import { Toast } from "./Toast";
import { SectionAssistant } from "../../ai/SectionAssistant";
import { ajouterLignesDepuisIa } from "../../ai/ajouterLignesDepuisIa";
import { useCycleDevis } from "./useCycleDevis";

function PageErreur({ message }: { message: string }) {
  return (
    <section className="mx-auto mt-10 max-w-lg space-y-4 rounded-xl border border-slate-200 bg-white p-6 text-center shadow-sm">
      <AlertTriangle className="mx-auto text-amber-500" size={32} aria-hidden="true" />
      <h1 className="text-xl font-semibold text-slate-900">Devis indisponible</h1>
      <p className="text-sm text-slate-600">{message}</p>
      <div className="flex justify-center gap-3">
        <Link to="/devis" className="rounded-lg bg-blue-600 px-4 py-2 text-sm font-medium text-white hover:bg-blue-700">
          Retour aux devis
        </Link>
        <Link to="/parametres" className="rounded-lg border border-slate-300 px-4 py-2 text-sm font-medium text-slate-700 hover:bg-slate-50">
          Restaurer une sauvegarde
        </Link>
      </div>
    </section>
  );
}

function sansChamp<T extends object>(objet: T, champ: keyof T): T {
  const copie = { ...objet };
  delete copie[champ];
  return copie;
}

type Onglet = "lignes" | "dashboard" | "suivi";

export default function PageEditeurDevis() {
  const { id } = useParams();
  const cycle = useCycleDevis(id ?? null);
  const { projet, setProjet, catalogue, derives, lectureSeule } = cycle;
  const [onglet, setOnglet] = useState<Onglet>("lignes");
  const [message, setMessage] = useState("");
  const fermerMessage = useCallback(() => setMessage(""), []);

  const setField: ActionsEntete["setField"] = useCallback(
    (champ, valeur) => setProjet((p) => (valeur === undefined ? sansChamp(p, champ) : { ...p, [champ]: valeur })),
    [setProjet],
  );

  const setPricingPct = useCallback(
    (champ: keyof ParametresMarge, valeur: number | undefined) => {
      const courant = cycle.projetRef.current;
      const params = catalogue.params;
      if (!courant || !params) return;
      const pricing = valeur === undefined ? sansChamp(courant.pricing ?? {}, champ) : { ...courant.pricing, [champ]: valeur };
      const suivant: Devis = Object.keys(pricing).length ? { ...courant, pricing } : sansChamp(courant, "pricing");
      setProjet(suivant);
      rechiffrerDevis(suivant, params, catalogue).then(
        (lignes) => setProjet((p) => (p.lignes === suivant.lignes ? { ...p, lignes } : p)),
        (e: unknown) => journaliserErreur(e),
      );
    },
    [catalogue, cycle.projetRef, setProjet],
  );

  const selectionnerClient = useCallback(
    (client: Client | null) => {
      setProjet((p) => {
        if (!client) return sansChamp(sansChamp(p, "client_id"), "client_snapshot");
        const suivant: Devis = { ...p, client_id: client.id, client_snapshot: { ...client } };
        if (p.region === undefined && client.region !== undefined) suivant.region = client.region;
        if (p.type_client === undefined && client.type_client !== undefined) suivant.type_client = client.type_client;
        return suivant;
      });
    },
    [setProjet],
  );

  const creerClientRapide = useCallback(() => {
    const nom = window.prompt("Nom du nouveau client ?")?.trim();
    if (!nom) return;
    upsertClient({ nom }).then(selectionnerClient, (e: unknown) => {
      journaliserErreur(e);
      setMessage(e instanceof Error ? e.message : String(e));
    });
  }, [selectionnerClient]);

  const exporter = useCallback((commande: string, args: Record<string, unknown>) => {
    telecharger(commande, args).then(
      (t) => {
        const texte = messageTelechargement(t);
        if (texte) setMessage(texte);
      },
      (e: unknown) => journaliserErreur(e),
    );
  }, []);

  if (cycle.chargementErreur) return <PageErreur message={cycle.chargementErreur} />;
  if (!projet || !catalogue.params) {
    return <div className="flex min-h-[40vh] items-center justify-center text-sm text-slate-500">Chargement du devis…</div>;
  }

  const lignesAffichees = derives?.lignesChiffrees ?? projet.lignes;
  const totaux = derives?.totaux ?? null;
  const actions: ActionsEntete = { setField, setPricingPct, selectionnerClient, creerClientRapide };
  const classeOnglet = (o: Onglet) =>
    `border-b-2 px-3 py-2 text-sm font-medium ${onglet === o ? "border-blue-600 text-blue-700" : "border-transparent text-slate-500 hover:text-slate-800"}`;

  const etatOnglet = cycle.enResolutionOnglet ? "resolution" : cycle.estProprietaireOnglet ? "proprietaire" : "lecteur";
  return (
    <div className="space-y-4" data-onglet={etatOnglet}>
      <header>
        <h1 className="text-2xl font-semibold text-slate-900">{projet.nom_chantier || "Nouveau devis"}</h1>
        <p className="text-sm text-slate-500">
          {projet.numero} · {nombrePrestations(lignesAffichees)} prestation(s)
        </p>
      </header>

      <BarreOutils
        statutSave={cycle.statutSave}
        dirty={cycle.dirty}
        lectureSeule={lectureSeule}
        bordereauVide={(derives?.besoins.length ?? 0) === 0}
        onBordereau={() => exporter("documents/genererPdfListeCourses", { devis: projet, materiaux: catalogue.materiaux })}
        onPdf={() =>
          exporter("documents/genererPdfDevisClient", {
            devis: { ...projet, lignes: lignesAffichees },
            parametres: catalogue.params,
            materiaux: catalogue.materiaux,
          })
        }
        onEnregistrer={() => void cycle.sauvegarder("manual")}
      />

      {lectureSeule && (
        <div role="alert" className="flex flex-wrap items-center gap-3 rounded-lg border border-amber-300 bg-amber-50 px-4 py-3 text-sm text-amber-900">
          <span className="flex-1">
            Ce devis est ouvert dans un autre onglet. Les enregistrements sont désactivés ici pour éviter d’écraser vos
            modifications.
          </span>
          <button
            type="button"
            onClick={cycle.prendreControleOnglet}
            className="rounded-lg bg-amber-600 px-3 py-1.5 font-medium text-white hover:bg-amber-700"
          >
            Prendre le contrôle
          </button>
        </div>
      )}

      {/* Read-only: fields are locked, tabs still switch. */}
      <fieldset disabled={lectureSeule} className="min-w-0">
        <EnteteDevis projet={projet} params={catalogue.params} clients={catalogue.clients} actions={actions} />
      </fieldset>

      <fieldset disabled={lectureSeule} className="min-w-0">
        <SectionAssistant
          description={typeof projet.description_initiale === "string" ? projet.description_initiale : ""}
          onDescription={(t) => setField("description_initiale", t || undefined)}
          ouvrages={catalogue.ouvrages}
          tauxHoraire={derives?.parametresEffectifs.taux_horaire_moyen ?? catalogue.params.taux_horaire_moyen ?? 0}
          onAjouterLignes={(lignes) => ajouterLignesDepuisIa(cycle, lignes).catch((e: unknown) => journaliserErreur(e))}
        />
      </fieldset>

      <div className="rounded-xl border border-slate-200 bg-white shadow-sm">
        <div role="tablist" className="flex flex-wrap items-center gap-1 border-b border-slate-200 px-3">
          <button type="button" role="tab" aria-selected={onglet === "lignes"} className={classeOnglet("lignes")} onClick={() => setOnglet("lignes")}>
            Lignes ({projet.lignes.length})
          </button>
          <button type="button" role="tab" aria-selected={onglet === "dashboard"} className={classeOnglet("dashboard")} onClick={() => setOnglet("dashboard")}>
            Dashboard chantier
          </button>
          <button type="button" role="tab" aria-selected={onglet === "suivi"} className={classeOnglet("suivi")} onClick={() => setOnglet("suivi")}>
            Suivi &amp; écarts
          </button>
          <span className="ml-auto py-2 text-xs text-slate-500 tabular-nums">
            <abbr title="Déboursé sec">D.S</abbr> <Montant valeur={totaux?.total_cout_ht ?? 0} /> ·{" "}
            <abbr title="Prix de vente hors taxes">P.V. HT</abbr> <Montant valeur={totaux?.total_pv_ht ?? 0} />
          </span>
        </div>
        <fieldset disabled={lectureSeule} className="min-w-0 p-4">
          {onglet === "lignes" ? (
            <OngletLignes cycle={cycle} projet={projet} afficherMessage={setMessage} setTvaPct={(v) => setField("tva_pct", v)} />
          ) : onglet === "dashboard" ? (
            <DashboardChantier totaux={totaux} besoins={derives?.besoins ?? []} tauxHoraire={derives?.parametresEffectifs.taux_horaire_moyen ?? 0} />
          ) : (
            <OngletSuivi projet={projet} totaux={totaux} setField={setField} />
          )}
        </fieldset>
      </div>

      {message && <Toast message={message} onFermer={fermerMessage} />}
    </div>
  );
}
