import { lazy, type ComponentType } from "react";

/** Stand-in for a page that is not built yet; names the page honestly. */
export function PageAVenir({ nom }: { nom: string }) {
  return (
    <section className="rounded-xl border border-slate-200 bg-white p-6 shadow-sm">
      <h1 className="mb-2 text-xl font-semibold text-slate-900">{nom}</h1>
      <p className="text-sm text-slate-600">{nom} — cette page arrive bientôt.</p>
    </section>
  );
}

/** A lazy stand-in, so the route table already treats every page as loaded on first use. */
export function pageAVenir(nom: string): ComponentType {
  return lazy(() => Promise.resolve({ default: () => <PageAVenir nom={nom} /> }));
}
