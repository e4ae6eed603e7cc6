" Vim syntax file for chantab channel line-up descriptions: the lexical
" level (comments, the NAME line, other key lines, decimal and hexadecimal
" numbers, text after a Ctrl-Z). What a number means follows from its value
" alone; chantab-inspect's language server colours that (semantic tokens).
if exists('b:current_syntax')
  finish
endif

syntax case ignore

" Everything from the first Ctrl-Z on: chantab never reads it.
syntax region chantabOutside start=/\%x1a/ end=/\%$/
" A comment reaches from ';' to the end of the line.
syntax match chantabComment /;.*$/ contains=@Spell
" KEY = VALUE lines: NAME gives the table name; other keys are ignored.
syntax match chantabOtherKey /\v^(\s*name\s*\=)@![^;=]*\=[^;]*/
syntax match chantabKey /\v^\s*\zsname\ze\s*\=/
syntax match chantabEquals /\v(^\s*name\s*)@<=\=/
syntax match chantabName /\v(^\s*name\s*\=\s*)@<=[^;]*[^; \t]/
" Numbers: decimal with an optional sign, or hexadecimal after $, x or 0x.
syntax match chantabNumber /\v(^|[,\x00-\x20])@<=[+-]?\d+([\x00-\x20]*(,|;|$))@=/
syntax match chantabHex /\v(^|[,\x00-\x20])@<=[+-]?(\$|0x|x)\x+([\x00-\x20]*(,|;|$))@=/
syntax match chantabSeparator /,/

highlight default link chantabOutside Comment
highlight default link chantabComment Comment
highlight default link chantabOtherKey PreProc
highlight default link chantabKey Keyword
highlight default link chantabEquals Operator
highlight default link chantabName String
highlight default link chantabNumber Number
highlight default link chantabHex Number
highlight default link chantabSeparator Delimiter

" The kinds of number that the language server's semantic tokens name
" (Neovim 0.9 and later link @lsp.type.frequency.chantab and the others
" to these; see lua/chantab.lua).
highlight default link chantabFrequency Number
highlight default link chantabSymbolRate Float
highlight default link chantabConstellation Type
highlight default link chantabRecordIndex Identifier
highlight default link chantabIgnored Comment
highlight default link chantabInvalid Error

let b:current_syntax = 'chantab'
