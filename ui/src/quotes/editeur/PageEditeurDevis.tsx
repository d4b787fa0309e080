// The quote editor page at /devis/nouveau and /devis/:id.
import { AlertTriangle } from "lucide-react";
import { useCallback, useMemo, useRef, useState } from "react";
import { Link, useNavigate, useParams } from "react-router";
import { messageTelechargement, telecharger } from "../../bridge";
import { journaliserErreur } from "../../core/erreurs";
import { Montant } from "../../core/formats";
import type { Client, ParametresMarge, TotauxDevis } from "../../core/records";
import { ouvrirPlan } from "../../plans/ouvrirPlan";
import { upsertClient } from "../projets";
import { ContexteRefus } from "./refus";
import { BarreOutils } from "./BarreOutils";
import { importerClasseurExcel } from "./classeurExcel";
import { EnteteDevis, type ActionsEntete } from "./EnteteDevis";
import { OngletSuivi } from "./OngletSuivi";
import { OngletLignes } from "../lignes/OngletLignes";
import { DashboardChantier } from "../totaux/DashboardChantier";
import { SectionConformite } from "../../conformite/SectionConformite";
import { Toast } from "./Toast";
import { SectionAssistant } from "../../ai/SectionAssistant";
import { ajouterPropositionsAuDevis } from "../../ai/ajouterLignesDepuisIa";
import type { PropositionIa } from "../../ai/assistant";
import { useCycleDevis } from "./useCycleDevis";
import type { Operation } from "./session";
import { GuideDevis } from "../guide/GuideDevis";
import { OngletFacturation } from "../../invoices/OngletFacturation";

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

type Onglet = "lignes" | "dashboard" | "suivi" | "facturation";
type Cycle = ReturnType<typeof useCycleDevis>;

/**
 * The page's callbacks. They stay the same while the user types, so that a keystroke in a line draws
 * that line again and not the header, the toolbar, the assistant or the totals; they read the cycle
 * when run.
 */
function useActionsPage(cycle: Cycle, setMessage: (m: string) => void) {
  const navigate = useNavigate();
  const { envoyer } = cycle;
  const setField: ActionsEntete["setField"] = useCallback(
    (champ, valeur) => void envoyer({ op: "champDevis", champ, valeur: valeur ?? null }),
    [envoyer],
  );

  const setPricingPct = useCallback(
    (champ: keyof ParametresMarge, valeur: number | undefined) => void envoyer({ op: "pourcentageMarge", champ, valeur: valeur ?? null }),
    [envoyer],
  );

  const selectionnerClient = useCallback(
    (client: Client | null) => void envoyer({ op: "choisirClient", clientId: client?.id ?? null }),
    [envoyer],
  );

  const creerClientRapide = useCallback(() => {
    const nom = window.prompt("Nom du nouveau client ?")?.trim();
    if (!nom) return;
    upsertClient({ nom }).then(selectionnerClient, (e: unknown) => {
      journaliserErreur(e);
      setMessage(e instanceof Error ? e.message : String(e));
    });
  }, [selectionnerClient, setMessage]);
  // One object while the callbacks last, so that the header is not drawn again for a line edit.
  const entete = useMemo<ActionsEntete>(
    () => ({ setField, setPricingPct, selectionnerClient, creerClientRapide }),
    [setField, setPricingPct, selectionnerClient, creerClientRapide],
  );

  const exporter = useCallback((commande: string, args: Record<string, unknown>) => {
    telecharger(commande, args).then(
      (t) => {
        const texte = messageTelechargement(t);
        if (texte) setMessage(texte);
      },
      (e: unknown) => journaliserErreur(e),
    );
  }, [setMessage]);

  const cycleRef = useRef(cycle);
  cycleRef.current = cycle;
  const idProjet = cycle.projet?.id ?? "";
  const surBordereau = useCallback(() => exporter("documents/genererPdfListeCourses", { projetId: idProjet }), [exporter, idProjet]);
  const surPdf = useCallback(() => exporter("documents/genererPdfDevisClient", { projetId: idProjet }), [exporter, idProjet]);
  const surExporterExcel = useCallback(() => exporter("documents/exporterClasseurXlsx", { projetId: idProjet }), [exporter, idProjet]);
  const surImporterExcel = useCallback((fichier: File) => {
    const c = cycleRef.current;
    if (!c.projet) return;
    void importerClasseurExcel(fichier, {
      projet: c.projet,
      catalogue: c.catalogue,
      remplacerLignes: (lignes) => c.envoyer({ op: "remplacerLignes", lignes }),
      synchroniser: c.synchroniser,
      deplier: (ids) => c.setOuvertes((o) => new Set([...o, ...ids])),
      afficher: setMessage,
    });
  }, [setMessage]);
  const surEnregistrer = useCallback(() => void cycleRef.current.sauvegarder("manual"), []);
  const surPlan = useCallback(() => {
    const c = cycleRef.current;
    void ouvrirPlan({ projetId: idProjet, dirty: c.dirty, sauvegarder: () => c.sauvegarder("manual"), naviguer: navigate });
  }, [idProjet, navigate]);
  const surDescription = useCallback((t: string) => setField("description_initiale", t || undefined), [setField]);
  const surAjouterPropositions = useCallback((propositions: PropositionIa[]) => {
    const c = cycleRef.current;
    return ajouterPropositionsAuDevis({ projetId: idProjet, source: c.source, synchroniser: c.synchroniser, setOuvertes: c.setOuvertes }, propositions);
  }, [idProjet]);
  const surPoints = useCallback((op: Operation) => void cycleRef.current.envoyer(op), []);
  const surTvaPct = useCallback((v: number | undefined) => setField("tva_pct", v), [setField]);
  return {
    entete, setField, surBordereau, surPdf, surExporterExcel, surImporterExcel, surEnregistrer, surPlan,
    surDescription, surAjouterPropositions, surPoints, surTvaPct,
  };
}

function AlerteLectureSeule({ onPrendre }: { onPrendre: () => void }) {
  return (
    <div role="alert" className="flex flex-wrap items-center gap-3 rounded-lg border border-amber-300 bg-amber-50 px-4 py-3 text-sm text-amber-900">
      <span className="flex-1">
        Ce devis est ouvert dans un autre onglet. Les enregistrements sont désactivés ici pour éviter d’écraser vos
        modifications.
      </span>
      <button type="button" onClick={onPrendre} className="rounded-lg bg-amber-600 px-3 py-1.5 font-medium text-white hover:bg-amber-700">
        Prendre le contrôle
      </button>
    </div>
  );
}

const ONGLETS: [Onglet, string][] = [
  ["lignes", "Lignes"],
  ["dashboard", "Dashboard chantier"],
  ["suivi", "Suivi & écarts"],
  ["facturation", "Facturation"],
];

function BarreOnglets(props: { onglet: Onglet; setOnglet: (o: Onglet) => void; nbLignes: number; facturation: boolean; totaux: TotauxDevis }) {
  const { onglet, totaux } = props;
  return (
    <div role="tablist" className="flex flex-wrap items-center gap-1 border-b border-slate-200 px-3">
      {ONGLETS.filter(([o]) => o !== "facturation" || props.facturation).map(([o, titre]) => (
        <button
          key={o}
          type="button"
          role="tab"
          aria-selected={onglet === o}
          className={`border-b-2 px-3 py-2 text-sm font-medium ${onglet === o ? "border-blue-600 text-blue-700" : "border-transparent text-slate-500 hover:text-slate-800"}`}
          onClick={() => props.setOnglet(o)}
        >
          {o === "lignes" ? `${titre} (${props.nbLignes})` : titre}
        </button>
      ))}
      <span className="ml-auto py-2 text-xs text-slate-500 tabular-nums">
        <abbr title="Déboursé sec">D.S</abbr> <Montant valeur={totaux.total_cout_ht} /> ·{" "}
        <abbr title="Prix de vente hors taxes">P.V. HT</abbr> <Montant valeur={totaux.total_pv_ht} />
      </span>
    </div>
  );
}

export default function PageEditeurDevis() {
  const { id } = useParams();
  const cycle = useCycleDevis(id ?? null);
  const { projet, session, catalogue, lectureSeule } = cycle;
  const [onglet, setOnglet] = useState<Onglet>("lignes");
  const [message, setMessage] = useState("");
  const fermerMessage = useCallback(() => setMessage(""), []);
  const [guideOuvert, setGuideOuvert] = useState(false);
  const fermerGuide = useCallback(() => setGuideOuvert(false), []);
  const surGuide = useCallback(() => setGuideOuvert(true), []);
  // The tour's "editeur" tab is the line table's tab.
  const ongletGuide = useCallback(() => setOnglet("lignes"), []);
  const a = useActionsPage(cycle, setMessage);

  if (cycle.chargementErreur) return <PageErreur message={cycle.chargementErreur} />;
  if (!projet || !session || !cycle.source || !catalogue.params) {
    return <div className="flex min-h-[40vh] items-center justify-center text-sm text-slate-500">Chargement du devis…</div>;
  }

  const derives = session.derives;
  const totaux = derives.totaux;
  const etatOnglet = cycle.enResolutionOnglet ? "resolution" : cycle.estProprietaireOnglet ? "proprietaire" : "lecteur";
  return (
    <ContexteRefus.Provider value={cycle.source}>
    <div className="space-y-4" data-onglet={etatOnglet}>
      <header>
        <h1 className="text-2xl font-semibold text-slate-900">{projet.nom_chantier || "Nouveau devis"}</h1>
        <p className="text-sm text-slate-500">
          {projet.numero} · {derives.nbPrestations} prestation(s)
        </p>
      </header>

      <BarreOutils
        statutSave={cycle.statutSave}
        dirty={cycle.dirty}
        lectureSeule={lectureSeule}
        bordereauVide={derives.nbBesoins === 0}
        onBordereau={a.surBordereau}
        onPdf={a.surPdf}
        onExporterExcel={a.surExporterExcel}
        onImporterExcel={a.surImporterExcel}
        onEnregistrer={a.surEnregistrer}
        onGuide={surGuide}
        onPlan={a.surPlan}
      />

      {lectureSeule && <AlerteLectureSeule onPrendre={cycle.prendreControleOnglet} />}

      {/* Read-only: fields are locked, tabs still switch. */}
      <fieldset disabled={lectureSeule} className="min-w-0">
        <EnteteDevis projet={projet} pourcentages={derives.pourcentages} clients={catalogue.clients} actions={a.entete} />
      </fieldset>

      <fieldset disabled={lectureSeule} className="min-w-0">
        <SectionAssistant
          description={typeof (projet as { description_initiale?: unknown }).description_initiale === "string" ? String((projet as { description_initiale?: unknown }).description_initiale) : ""}
          onDescription={a.surDescription}
          ouvrages={catalogue.ouvrages}
          tauxHoraire={derives.tauxHoraire}
          onAjouter={a.surAjouterPropositions}
        />
      </fieldset>

      <SectionConformite source={cycle.source} synchroniser={cycle.synchroniser} envoyer={a.surPoints} lectureSeule={lectureSeule} />

      <div className="rounded-xl border border-slate-200 bg-white shadow-sm">
        <BarreOnglets onglet={onglet} setOnglet={setOnglet} nbLignes={session.ordre.length} facturation={!!projet.id} totaux={totaux} />
        <fieldset disabled={lectureSeule} className="min-w-0 p-4">
          {onglet === "lignes" ? (
            <OngletLignes cycle={cycle} projet={projet} session={session} source={cycle.source} afficherMessage={setMessage} setTvaPct={a.surTvaPct} />
          ) : onglet === "dashboard" ? (
            <DashboardChantier derives={derives} sessionId={projet.id} besoinsVersion={session.besoinsVersion} />
          ) : onglet === "facturation" ? (
            <OngletFacturation projetId={projet.id} statut={String(projet.statut)} afficherMessage={setMessage} />
          ) : (
            <OngletSuivi projet={projet} totaux={totaux} setField={a.setField} />
          )}
        </fieldset>
      </div>

      {message && <Toast message={message} onFermer={fermerMessage} />}
      {guideOuvert && <GuideDevis onFermer={fermerGuide} changerOnglet={ongletGuide} />}
    </div>
    </ContexteRefus.Provider>
  );
}
