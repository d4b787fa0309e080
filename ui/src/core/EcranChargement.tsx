export function EcranChargement() {
  return <div className="flex min-h-[40vh] items-center justify-center text-sm text-slate-500">Chargement…</div>;
}
