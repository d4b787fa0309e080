// The anonymous benchmark consent: stored at once, without waiting for "Enregistrer".
import { useEffect, useState } from "react";
import { chargerPrefs } from "../bridge";
import { journaliserErreur } from "../core/erreurs";
import { consentementDonne, definirConsentement } from "../quotes/editeur/corpus";

export function ConsentementBenchmark() {
  const [accepte, setAccepte] = useState<boolean | null>(null);
  useEffect(() => {
    let actif = true;
    void chargerPrefs().then(() => actif && setAccepte(consentementDonne()));
    return () => {
      actif = false;
    };
  }, []);

  const changer = (valeur: boolean) => {
    setAccepte(valeur);
    definirConsentement(valeur).catch((e: unknown) => journaliserErreur(e, "consentement"));
  };

  return (
    <div className="mt-6 rounded-lg border border-slate-200 p-3 text-sm text-slate-600">
      <h3 className="mb-2 font-semibold text-slate-800">Contribution anonyme au benchmark</h3>
      <p>
        Désactivée par défaut. Si vous l'activez, des données <strong>anonymisées</strong> de vos devis finalisés (prix, régions,
        structure de coûts) peuvent alimenter des statistiques de marché.
      </p>
      <ul className="mt-2 space-y-1 text-xs">
        <li>
          <strong>Envoyé :</strong> région, type de client, saison, lignes (désignation, quantité, prix, déboursé), prix d'achat
          matériaux, vos pourcentages de chiffrage.
        </li>
        <li>
          <strong>Jamais envoyé :</strong> nom d'entreprise, SIRET, coordonnées, nom du chantier, vos clients, numéros de devis,
          notes.
        </li>
      </ul>
      <label className="mt-3 flex items-start gap-2">
        <input type="checkbox" className="mt-0.5" checked={accepte === true} disabled={accepte === null} onChange={(e) => changer(e.target.checked)} />
        <span>J'accepte de partager des données anonymisées de mes devis finalisés. Je peux désactiver cette option à tout moment.</span>
      </label>
    </div>
  );
}
