// The foreground VS Code gives a semantic token of an extension's type in a
// colour theme, by the editor's own order: the theme's semanticTokenColors
// (the type, or a super-type, by the nearest), else the TextMate scopes the
// extension's semanticTokenScopes name for it, probed in the theme's
// tokenColors, else the scopes VS Code probes for the standard super-type.

// VS Code's own defaults for the standard types a chantab type may rest on.
const standardScopes = {
  number: [['constant.numeric']],
  comment: [['comment']],
  keyword: [['keyword.control']],
  string: [['string']],
};

// A scope selector's part ("constant.numeric") matches a scope that is it
// or begins with it and a dot.
function scopeMatches(scope, selector) {
  return scope === selector || (scope.startsWith(selector) && scope[selector.length] === '.');
}

// The score of one rule's selector ("source.css variable": each name, found
// from the innermost scope out) against a scope stack, outermost first; -1
// when it does not match. Deeper and longer matches score higher.
function selectorScore(selector, stack) {
  const names = selector.trim().split(/\s+/);
  if (names.some((name) => name.startsWith('-')) || names.length > stack.length) return -1;
  let score = -1;
  for (const name of names) {
    const at = stack.findLastIndex((scope) => scopeMatches(scope, name));
    if (at < 0) return -1;
    score = (at + 1) * 0x10000 + name.length;
  }
  return score;
}

// The foreground the theme's tokenColors give the first of the stacks that
// any rule matches; a later rule wins a tie, as in VS Code.
export function resolveScopes(theme, stacks) {
  for (const stack of stacks) {
    let best = -1;
    let foreground;
    for (const rule of theme.tokenColors ?? []) {
      if (!rule.scope || !rule.settings?.foreground) continue;
      const selectors = (Array.isArray(rule.scope) ? rule.scope : rule.scope.split(','));
      const score = Math.max(...selectors.map((selector) => selectorScore(selector, stack)));
      if (score >= 0 && score >= best) {
        best = score;
        foreground = rule.settings.foreground;
      }
    }
    if (foreground !== undefined) return foreground.toLowerCase();
  }
  return undefined;
}

// The chain of a token type and its super-types, nearest first, from the
// manifest's semanticTokenTypes.
function typeChain(manifest, type) {
  const superTypes = Object.fromEntries(
    (manifest.contributes.semanticTokenTypes ?? []).map((t) => [t.id, t.superType]));
  const chain = [type];
  while (superTypes[chain.at(-1)]) chain.push(superTypes[chain.at(-1)]);
  return chain;
}

// The foreground of a token of `type` in `language`, by the order above;
// the theme's default foreground when nothing colours it.
export function tokenForeground(manifest, theme, type, language) {
  const chain = typeChain(manifest, type);
  const semantic = theme.semanticTokenColors ?? {};
  for (const name of chain) {
    const style = semantic[name];
    const colour = typeof style === 'string' ? style : style?.foreground;
    if (colour) return colour.toLowerCase();
  }
  for (const name of chain) {
    const contributed = (manifest.contributes.semanticTokenScopes ?? [])
      .filter((entry) => !entry.language || entry.language === language)
      .map((entry) => entry.scopes[name])
      .find(Boolean);
    const stacks = contributed ? contributed.map((scope) => scope.split(' ')) : standardScopes[name];
    const colour = stacks && resolveScopes(theme, stacks);
    if (colour) return colour;
  }
  return theme.colors['editor.foreground'].toLowerCase();
}
