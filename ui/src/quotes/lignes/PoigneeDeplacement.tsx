// The drag handle cell, and the drop events every row carries.
import { GripVertical } from "lucide-react";
import { memo, useState, type DragEvent } from "react";
import type { Glisser } from "./proprietesRangee";

export function useCibleDepot(id: string, glisser: Glisser) {
  const [survol, setSurvol] = useState(false);
  return {
    survol,
    evenements: {
      onDragOver: (e: DragEvent) => {
        e.preventDefault();
        e.dataTransfer.dropEffect = "move";
        if (!survol) setSurvol(true);
      },
      onDragLeave: () => setSurvol(false),
      onDrop: (e: DragEvent) => {
        e.preventDefault();
        setSurvol(false);
        glisser.deposer(id);
      },
    },
  };
}

export const PoigneeDeplacement = memo(function PoigneeDeplacement({ id, glisser }: { id: string; glisser: Glisser }) {
  return (
    <td className="w-8 px-1 py-1.5 align-top">
      <span
        draggable
        role="button"
        aria-label="Glisser pour réordonner"
        title="Glisser pour réordonner"
        data-testid="poignee"
        onDragStart={(e) => {
          e.dataTransfer.effectAllowed = "move";
          e.dataTransfer.setData("text/plain", id);
          glisser.debut(id);
        }}
        className="inline-flex cursor-grab items-center rounded p-1 text-slate-400 hover:bg-slate-100 hover:text-slate-700 active:cursor-grabbing"
      >
        <GripVertical size={16} aria-hidden="true" />
      </span>
    </td>
  );
});
