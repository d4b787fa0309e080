// The editor's collapsible section "Accessibilité & conformité (optionnel)", closed by default; the
// panel is mounted only while it is open, so a closed section asks the host nothing and builds nothing.
import { useCallback, useMemo, useState } from "react";
import type { Devis, PointConformite } from "../core/records";
import type { EtatSession } from "../quotes/editeur/session";
import { suggererPoints } from "./commandes";
import { PanneauConformite } from "./PanneauConformite";

interface Props {
  session: EtatSession;
  /** Resolves once the host has the edits sent so far. */
  synchroniser: () => Promise<void>;
  setPoints: (points: PointConformite[] | undefined) => void;
  lectureSeule?: boolean;
}

export function SectionConformite({ session, synchroniser, setPoints, lectureSeule }: Props) {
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
          <PanneauOuvert session={session} synchroniser={synchroniser} setPoints={setPoints} lectureSeule={lectureSeule} />
        </div>
      )}
    </details>
  );
}

function PanneauOuvert({ session, synchroniser, setPoints, lectureSeule }: Props) {
  const { entete, ordre, lignes } = session;
  const projet = useMemo<Devis>(() => ({ ...entete, lignes: ordre.map((id) => lignes.get(id)!.ligne) }), [entete, ordre, lignes]);
  // The host reads its own working copy, once the edits sent before have reached it.
  const demander = useCallback(() => synchroniser().then(() => suggererPoints({ projetId: entete.id })), [synchroniser, entete.id]);
  return <PanneauConformite projet={projet} demander={demander} setPoints={setPoints} lectureSeule={lectureSeule} />;
}
