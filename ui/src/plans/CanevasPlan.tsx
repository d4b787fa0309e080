// The page bitmap with its measurements and the trace in progress. Coordinates are raster pixels of
// the page rendered at scale 2; line widths and dots keep their size on screen whatever the zoom.
import type Konva from "konva";
import { useState } from "react";
import { Circle, Group, Image as ImageKonva, Layer, Line, Stage, Text } from "react-konva";
import type { MesurePlan, Point } from "./depot";
import { estSurface, sorte, type Outil } from "./sortes";

export interface Bitmap {
  image: HTMLImageElement;
  largeur: number;
  hauteur: number;
}

function lirePoints(geometrie: string | undefined): Point[] {
  try {
    const j = JSON.parse(geometrie ?? "") as { points?: unknown };
    if (!Array.isArray(j.points)) return [];
    return j.points.filter(
      (p): p is Point => Array.isArray(p) && p.length >= 2 && typeof p[0] === "number" && typeof p[1] === "number",
    );
  } catch {
    return [];
  }
}

export function CanevasPlan(props: {
  bitmap: Bitmap;
  echelleEcran: number;
  mesures: MesurePlan[];
  selection: string | null;
  outil: Outil | null;
  trace: Point[];
  onPoint: (p: Point) => void;
  onTerminer: () => void;
  onSelection: (id: string) => void;
}) {
  const k = props.echelleEcran;
  const [pointeur, setPointeur] = useState<Point | null>(null);

  const position = (e: Konva.KonvaEventObject<MouseEvent | TouchEvent>): Point | null => {
    const p = e.target.getStage()?.getPointerPosition();
    return p ? [p.x / k, p.y / k] : null;
  };
  const ajouter = (e: Konva.KonvaEventObject<MouseEvent | TouchEvent>) => {
    if (!props.outil) return;
    const p = position(e);
    if (p) props.onPoint(p);
  };

  // Konva calls any two quick clicks a double click, wherever they land: only a second click on the
  // same spot ends the trace, so vertices clicked briskly are kept.
  const finirSiDoubleClic = () => {
    const [a, b] = props.trace.slice(-2);
    if (a && b && Math.hypot(a[0] - b[0], a[1] - b[1]) <= 4 / k) props.onTerminer();
  };

  const enCours = props.trace.flat();
  const elastique = props.outil && pointeur && props.trace.length > 0 ? [...props.trace[props.trace.length - 1]!, ...pointeur] : null;
  return (
    <Stage
      width={props.bitmap.largeur * k}
      height={props.bitmap.hauteur * k}
      style={{ cursor: props.outil ? "crosshair" : "default" }}
      data-testid="canevas-plan"
      onMouseDown={ajouter}
      onTouchStart={ajouter}
      onMouseMove={(e) => setPointeur(position(e))}
      onDblClick={finirSiDoubleClic}
      onDblTap={finirSiDoubleClic}
    >
      <Layer scaleX={k} scaleY={k}>
        <ImageKonva image={props.bitmap.image} width={props.bitmap.largeur} height={props.bitmap.hauteur} />
        {props.mesures.map((m) => {
          const points = lirePoints(m.geometry_json);
          if (points.length === 0) return null;
          const { couleur, libelle } = sorte(m.kind);
          const choisie = props.selection === m.id;
          const choisir = (e: Konva.KonvaEventObject<Event>) => {
            if (props.outil) return;
            e.cancelBubble = true;
            props.onSelection(m.id);
          };
          const [x0, y0] = points[0]!;
          return (
            <Group key={m.id} listening={!props.outil}>
              {m.kind === "count" ? (
                points.map(([x, y], i) => (
                  <Circle key={i} x={x} y={y} radius={(choisie ? 7 : 5) / k} fill={couleur} onClick={choisir} onTap={choisir} />
                ))
              ) : (
                <Line
                  points={points.flat()}
                  stroke={couleur}
                  strokeWidth={(choisie ? 4 : 2) / k}
                  closed={estSurface(m.kind)}
                  fill={estSurface(m.kind) ? `${couleur}26` : undefined}
                  hitStrokeWidth={12 / k}
                  onClick={choisir}
                  onTap={choisir}
                />
              )}
              <Text
                x={x0 + 6 / k}
                y={y0 - 18 / k}
                text={m.label ? `${m.label} · ${libelle}` : libelle}
                fontSize={12 / k}
                fill="#0f172a"
                listening={false}
              />
            </Group>
          );
        })}
        {props.trace.length > 0 && (
          <Line
            points={enCours}
            stroke="#2563eb"
            strokeWidth={2 / k}
            dash={[6 / k, 4 / k]}
            closed={props.outil !== null && props.outil !== "calibration" && estSurface(props.outil)}
            listening={false}
          />
        )}
        {elastique && <Line points={elastique} stroke="#2563eb" strokeWidth={1 / k} dash={[4 / k, 4 / k]} listening={false} />}
        {props.trace.map(([x, y], i) => (
          <Circle key={i} x={x} y={y} radius={4 / k} fill="#2563eb" listening={false} />
        ))}
      </Layer>
    </Stage>
  );
}
