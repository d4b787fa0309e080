// The editor's collapsible section "Accessibilité & conformité (optionnel)", closed by default; the
// panel is mounted only while it is open, so a closed section asks the host nothing and builds nothing.
import { memo, useCallback, useMemo, useState, useSyncExternalStore } from "react";
import type { Devis } from "../core/records";
import type { EtatSession, Operation, SourceLignes } from "../quotes/editeur/session";
import { suggererPoints } from "./commandes";
import { PanneauConformite } from "./PanneauConformite";

interface Props {
  source: SourceLignes;
  /** Resolves once the host has the edits sent so far. */
  synchroniser: () => Promise<void>;
  /** Sends a session operation on the attached points. */
  envoyer: (operation: Operation) => void;
  lectureSeule?: boolean;
}

export const SectionConformite = memo(function SectionConformite({ source, synchroniser, envoyer, lectureSeule }: Props) {
  const [ouverte, setOuverte] = useState(false);
  return (
    <details
      className="rounded-xl border border-slate-200 bg-white shadow-sm"
      open={ouverte}
      onToggle={(e) => setOuverte((e.currentTarget as HTMLDetailsElement).open)}
    >
      <summary className="cursor-pointer px-4 py-3 text-sm font-medium text-slate-800">Accessibilité &amp; conformité (optionnel)</summary>
      {ouverte && (
        <div className="border-t border-slate-200 p-4">
          <PanneauOuvert source={source} synchroniser={synchroniser} envoyer={envoyer} lectureSeule={lectureSeule} />
        </div>
      )}
    </details>
  );
});

/** Follows the whole copy, lines included, while the section is open. */
function PanneauOuvert({ source, synchroniser, envoyer, lectureSeule }: Props) {
  const copie = useSyncExternalStore(source.ecouter, source.lire);
  if (!copie) return null;
  return <Panneau entete={copie.entete} ordre={copie.ordre} lignes={copie.lignes} synchroniser={synchroniser} envoyer={envoyer} lectureSeule={lectureSeule} />;
}

function Panneau({ entete, ordre, lignes, synchroniser, envoyer, lectureSeule }: Omit<Props, "source"> & Pick<EtatSession, "entete" | "ordre" | "lignes">) {
  const projet = useMemo<Devis>(() => ({ ...entete, lignes: ordre.map((id) => lignes.get(id)!.ligne) }), [entete, ordre, lignes]);
  // The host reads its own working copy, once the edits sent before have reached it.
  const demander = useCallback(() => synchroniser().then(() => suggererPoints({ projetId: entete.id })), [synchroniser, entete.id]);
  return <PanneauConformite projet={projet} demander={demander} envoyer={envoyer} lectureSeule={lectureSeule} />;
}
