// The editor's collapsible section "Accessibilité & conformité (optionnel)", closed by default; the
// panel is mounted only while it is open, so a closed section asks the host nothing.
import { useState } from "react";
import type { Devis, PointConformite } from "../core/records";
import { PanneauConformite } from "./PanneauConformite";

interface Props {
  projet: Devis;
  setPoints: (points: PointConformite[] | undefined) => void;
  lectureSeule?: boolean;
}

export function SectionConformite({ projet, setPoints, lectureSeule }: Props) {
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
          <PanneauConformite projet={projet} setPoints={setPoints} lectureSeule={lectureSeule} />
        </div>
      )}
    </details>
  );
}
