// Hourly rate, VAT and the four default markups, with the host's preview of their effect.
import { useEffect, useState } from "react";
import { Calculator } from "lucide-react";
import type { Parametres } from "../core/records";
import { journaliserErreur } from "../core/erreurs";
import { AideTerme, TermeBtp } from "../ui/TermeBtp";
import { Carte } from "./Carte";
import { ChampNombre } from "./champs";
import { apercuParametres, type ApercuParametres } from "./commandes";
import { ConsentementBenchmark } from "./ConsentementBenchmark";

const FORMULES = [
  "C.p = D.S + D.S × F.C%",
  "C.R = C.p + D.S × (F.op% + F.G%)",
  "P.V.H.T = C.R + C.R × B&a%",
  "K = P.V.H.T / D.S",
].join(" · ");

const POURCENTAGES = [
  ["F.C — Frais Chantier (%)", "frais_chantier_pct_defaut", "encadrement, install. chantier"],
  ["F.op — Frais Opération (%)", "frais_operation_pct_defaut", "frais marché, contrôle"],
  ["F.G — Frais Généraux (%)", "frais_generaux_pct_defaut", "siège, gestion entreprise"],
  ["B&a — Bénéfice & Aléas (%)", "benefice_aleas_pct_defaut", "marge artisan + provisions"],
] as const;

function useApercu(p: Parametres): ApercuParametres | null {
  const [apercu, setApercu] = useState<ApercuParametres | null>(null);
  const cle = JSON.stringify(POURCENTAGES.map(([, champ]) => p[champ]));
  useEffect(() => {
    let actif = true;
    apercuParametres(p).then(
      (a) => actif && setApercu(a),
      (e: unknown) => journaliserErreur(e, "aperçu des paramètres"),
    );
    return () => {
      actif = false;
    };
    // Only the four percentages change the preview.
  }, [cle]);
  return apercu;
}

export function CarteChiffrage({ parametres, modifier }: { parametres: Parametres; modifier: (champ: string, valeur: unknown) => void }) {
  const apercu = useApercu(parametres);
  return (
    <Carte titre="Chiffrage et IA" icone={Calculator}>
      <div className="grid gap-4 sm:grid-cols-2">
        <ChampNombre libelle="Taux horaire interne (€/h)" valeur={parametres.taux_horaire_moyen} onChange={(v) => modifier("taux_horaire_moyen", v)} />
        <ChampNombre libelle="TVA défaut (%)" valeur={parametres.taux_tva_defaut} onChange={(v) => modifier("taux_tva_defaut", v)} />
      </div>
      <h3 className="mb-3 mt-6 text-sm font-semibold text-slate-800">Construction du prix (méthode BTP)</h3>
      <div className="grid gap-4 sm:grid-cols-2">
        {POURCENTAGES.map(([libelle, champ, indication]) => (
          <ChampNombre key={champ} libelle={libelle} valeur={parametres[champ]} indication={indication} onChange={(v) => modifier(champ, v)} />
        ))}
      </div>
      <div className="mt-4 space-y-2 rounded-lg bg-slate-50 p-3 text-xs text-slate-600">
        <p>
          {FORMULES}. Ces pourcentages s'appliquent à <strong>tous les devis</strong> sur le coût direct total du chantier. Vous
          pouvez les surcharger par ouvrage dans le catalogue.
        </p>
        <p className="text-sm font-medium text-slate-800" data-testid="coefficient-k">
          <TermeBtp cle="coefficient" abrege /> résultant ≈ {apercu?.coefficient ?? "…"}
        </p>
        <p className="text-sm text-slate-700" data-testid="exemple-prix">
          Exemple pour 100 € de <TermeBtp cle="ds" abrege /> : {apercu?.exemple ?? "…"} <TermeBtp cle="pv_ht" abrege />
          <AideTerme texte="Simulation sur un coût direct de 100 € avec vos % actuels." />
        </p>
      </div>
      <ConsentementBenchmark />
    </Carte>
  );
}
